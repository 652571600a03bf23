#include "TessaryCore/net/AppEnvironment.h"

#include <QtGlobal>

namespace tessary {

std::optional<AppEnvironment> AppEnvironment::fromRawValue(QStringView raw)
{
    if (auto value = json::enumFromString<Value>(raw))
        return AppEnvironment(*value);
    return std::nullopt;
}

QString AppEnvironment::rawValue() const
{
    return QString::fromLatin1(json::enumToString(m_value));
}

QString AppEnvironment::displayName() const
{
    switch (m_value) {
    case local: return QStringLiteral("Local");
    case staging: return QStringLiteral("Staging");
    case production: return QStringLiteral("Production");
    }
    return {};
}

QUrl AppEnvironment::baseURL() const
{
    switch (m_value) {
    case production:
        return QUrl(QString::fromLatin1(productionBaseURL));
    case staging:
        return QUrl(QString::fromLatin1(stagingBaseURL));
    case local:
        break;
    }
    if (qEnvironmentVariableIsSet(localBaseURLVariable)) {
        // Used as given: no trimming, nothing added or checked beyond parsing.
        const QString raw = qEnvironmentVariable(localBaseURLVariable);
        const QUrl url(raw, QUrl::StrictMode);
        if (!raw.isEmpty() && url.isValid())
            return url;
    }
    return QUrl(QString::fromLatin1(localDevelopmentBaseURL));
}

} // namespace tessary

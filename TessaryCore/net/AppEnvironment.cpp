/*
 * Maps an environment to its display name and API base URL. Production uses its constant; staging
 * and local prefer their environment variable and fall back to their constants.
 */
#include "TessaryCore/net/AppEnvironment.h"

#include <QtGlobal>

namespace tessary {

QString AppEnvironment::displayName() const
{
    switch (value()) {
    case local: return QStringLiteral("Local");
    case staging: return QStringLiteral("Staging");
    case production: return QStringLiteral("Production");
    }
    return {};
}

namespace {

// A base URL from the environment, used as given: no trimming, nothing added or checked beyond parsing.
std::optional<QUrl> fromVariable(const char* variable)
{
    if (!qEnvironmentVariableIsSet(variable))
        return std::nullopt;
    const QString raw = qEnvironmentVariable(variable);
    const QUrl url(raw, QUrl::StrictMode);
    // A set but empty variable, or text that strict parsing rejects, counts as absent, so baseURL
    // uses the built-in address.
    if (raw.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

QUrl AppEnvironment::baseURL() const
{
    switch (value()) {
    case production: return QUrl(QString::fromLatin1(productionBaseURL));
    case staging: return fromVariable(stagingBaseURLVariable).value_or(QUrl(QString::fromLatin1(stagingBaseURL)));
    // Local shares the final return, which also covers a value outside the enumeration.
    case local: break;
    }
    return fromVariable(localBaseURLVariable).value_or(QUrl(QString::fromLatin1(localDevelopmentBaseURL)));
}

} // namespace tessary

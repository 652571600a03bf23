#include "TessaryCore/vault/NativeVaultRequestLink.h"

#include "TessaryCore/base/UuidText.h"

#include <QRegularExpression>

namespace tessary {

std::optional<NativeVaultRequestLink> NativeVaultRequestLink::parse(const QUrl& url)
{
    // Any "@" in the authority is a user part, even an empty one.
    if (!url.isValid() || url.scheme() != u"https" || url.authority(QUrl::FullyEncoded).contains(u'@')
        || url.hasQuery() || (url.port() != -1 && url.port() != 443)) {
        return std::nullopt;
    }
    std::optional<AppEnvironment> environment;
    if (url.host() == QLatin1String(productionWebHost)) {
        environment = AppEnvironment::production;
    } else if (url.host() == QLatin1String(stagingWebHost)) {
        environment = AppEnvironment::staging;
    } else {
        return std::nullopt;
    }
    const QString prefix = QStringLiteral("/vault/fill/");
    const QString path = url.path(QUrl::FullyEncoded);
    if (!path.startsWith(prefix)) {
        return std::nullopt;
    }
    const auto requestID = parseUuid(QStringView(path).mid(prefix.size()));
    if (!requestID) {
        return std::nullopt;
    }
    // The token: 32 to 128 URL-safe characters.
    static const QRegularExpression tokenPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{32,128}")));
    const QString token = url.fragment(QUrl::FullyEncoded);
    if (!tokenPattern.match(token).hasMatch()) {
        return std::nullopt;
    }
    return NativeVaultRequestLink{*requestID, token, *environment};
}

QUrl NativeVaultRequestLink::safeURL() const
{
    const char* host = environment == AppEnvironment::staging ? stagingWebHost : productionWebHost;
    return QUrl(QStringLiteral("https://") + QLatin1String(host) + QStringLiteral("/vault/fill/") + uuidLower(requestID));
}

} // namespace tessary

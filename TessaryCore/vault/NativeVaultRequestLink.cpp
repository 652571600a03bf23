/*
 * Turns a one-time link into a request id, a token and an environment, and builds the address
 * without the token back from them. parseText screens the raw text and hands a strictly parsed URL
 * to parse, which applies the remaining rules and gives nullopt at the first one that fails. The
 * host alone decides the environment, and safeURL maps that environment back to its host.
 */
#include "TessaryCore/vault/NativeVaultRequestLink.h"

#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/net/AppWebHost.h"

#include <QRegularExpression>

namespace tessary {

std::optional<NativeVaultRequestLink> NativeVaultRequestLink::parse(const QUrl& url)
{
    // Any "@" in the authority is a user part, even an empty one.
    if (!url.isValid() || url.scheme() != u"https" || url.authority(QUrl::FullyEncoded).contains(u'@') || url.hasQuery()
        || (url.port() != -1 && url.port() != 443)) {
        return std::nullopt;
    }
    std::optional<AppEnvironment> environment;
    if (url.host() == QLatin1String(AppWebHost::production)) {
        environment = AppEnvironment::production;
    } else if (url.host() == QLatin1String(AppWebHost::staging)) {
        environment = AppEnvironment::staging;
    } else {
        return std::nullopt;
    }
    // The leading slash makes an empty first piece, so a good path splits into "", "vault", "fill"
    // and the id. A trailing slash would make a fifth piece and is refused.
    const QStringList pieces = url.path(QUrl::FullyDecoded).split(u'/');
    if (pieces.size() != 4 || !pieces[0].isEmpty() || pieces[1] != u"vault" || pieces[2] != u"fill") {
        return std::nullopt;
    }
    // An identifier written with escapes is refused.
    if (url.path(QUrl::FullyEncoded) != QStringLiteral("/vault/fill/") + pieces[3]) {
        return std::nullopt;
    }
    const auto requestID = parseUuid(pieces[3]);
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

std::optional<NativeVaultRequestLink> NativeVaultRequestLink::parseText(QStringView text)
{
    // This test has to come before the URL is built: QUrl turns an escape such as "%41" into "A"
    // while parsing, and parse could no longer see it.
    if (text.contains(u'%'))
        return std::nullopt;
    return parse(QUrl(text.toString(), QUrl::StrictMode));
}

QUrl NativeVaultRequestLink::safeURL() const
{
    const char* host = environment == AppEnvironment::staging ? AppWebHost::staging : AppWebHost::production;
    return QUrl(QStringLiteral("https://") + QLatin1String(host) + QStringLiteral("/vault/fill/")
                + uuidLower(requestID));
}

} // namespace tessary

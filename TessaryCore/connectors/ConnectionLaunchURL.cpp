/*
 * Decides which address may open a sign-in, which link may end it and which artwork paths may be
 * fetched; each check stops at the first mismatch. The text overload of isValid() examines
 * spelling that QUrl would normalise away, then hands the parsed address to the QUrl overload for
 * its origin and path. A callback is matched against the provider, and artwork is checked both
 * before and after it is resolved against the base URL.
 */
#include "TessaryCore/connectors/ConnectionLaunchURL.h"

#include "TessaryCore/base/UuidText.h"

#include <QUrlQuery>

namespace tessary {

namespace {

// The authority as written between "//" and the path: QUrl forgets an empty user ("https://@host").
QString rawAuthority(const QString& text)
{
    const qsizetype start = text.indexOf(QStringLiteral("://"));
    if (start < 0)
        return {};
    qsizetype end = start + 3;
    // Stopping at the first of these characters keeps an "@" in the path or query from counting as
    // user information.
    while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#')
        ++end;
    return text.mid(start + 3, end - start - 3);
}

bool hasDotSegment(const QString& path)
{
    // Decoding comes before splitting, so an encoded slash separates segments too: "a%2F..%2Fb" is
    // seen as "a/../b" and refused.
    const QString decoded = QUrl::fromPercentEncoding(path.toUtf8());
    for (const QStringView segment : QStringView(decoded).split(u'/')) {
        if (segment == u"." || segment == u"..")
            return true;
    }
    // A percent sign that survives one decoding could decode again: "%252e" becomes "%2e" here and
    // would become "." next.
    return decoded.contains(u'%') || decoded.contains(u'\\');
}

bool pathFits(const QUrl& launch, const QString& provider)
{
    const QString path = launch.path(QUrl::FullyEncoded);
    if (provider == u"custom-mcp")
        return path == u"/api/v1/custom-mcp/launch";
    // The part after this prefix varies, so dot segments have to be ruled out; the other two paths
    // are compared whole.
    if (provider == u"link")
        return path.startsWith(u"/link/connect/") && !hasDotSegment(path);
    return path == u"/api/v1/connections/native/launch";
}

} // namespace

bool ConnectionLaunchURL::isValid(const QString& launch, const QUrl& baseURL, const QString& provider)
{
    // QUrl lower-cases the scheme; the backend must have written it in lower case.
    if (!launch.startsWith(u"https://"))
        return false;
    if (rawAuthority(launch).contains(u'@'))
        return false;
    // StrictMode rejects malformed text that QUrl's default mode would repair.
    const QUrl url(launch, QUrl::StrictMode);
    return url.isValid() && isValid(url, baseURL, provider);
}

bool ConnectionLaunchURL::isValid(const QUrl& launch, const QUrl& baseURL, const QString& provider)
{
    if (!launch.isValid() || launch.scheme() != u"https")
        return false;
    if (launch.scheme() != baseURL.scheme() || launch.host() != baseURL.host() || launch.port() != baseURL.port())
        return false;
    if (!launch.userName().isEmpty() || !launch.password().isEmpty())
        return false;
    return pathFits(launch, provider);
}

bool ConnectionCallback::isCallbackLink(const QUrl& url)
{
    return url.scheme() == u"tessaryhq" && url.host() == u"connections";
}

std::optional<QString> ConnectionCallback::parse(const QUrl& callback, const QString& provider,
                                                 const std::optional<QUuid>& connectionID)
{
    // QUrl has already lower-cased scheme and host; the rest must be exactly the callback's shape.
    const QString text = callback.toString(QUrl::FullyEncoded);
    static const QString head = QStringLiteral("tessaryhq://connections");
    if (!callback.isValid() || !text.startsWith(head))
        return std::nullopt;
    if (text.size() > head.size() && text[head.size()] != u'?' && text[head.size()] != u'#')
        return std::nullopt;
    if (!callback.path().isEmpty() || !callback.userInfo().isEmpty() || callback.port() != -1)
        return std::nullopt;
    const QUrlQuery query(callback);
    // A repeated key counts as missing, so "status=connected&status=failed" is refused instead of
    // one value winning.
    const auto only = [&query](const QString& name) -> std::optional<QString> {
        const QStringList values = query.allQueryItemValues(name, QUrl::FullyDecoded);
        if (values.size() != 1)
            return std::nullopt;
        return values.first();
    };
    const auto named = only(QStringLiteral("provider"));
    if (!named || *named != provider)
        return std::nullopt;
    const auto status = only(QStringLiteral("status"));
    if (!status || (*status != u"connected" && *status != u"canceled" && *status != u"failed"))
        return std::nullopt;
    // Both the caller and the link must supply an id here, so a custom-mcp callback without
    // connectionID is refused. For other providers connectionID is ignored.
    if (provider == u"custom-mcp") {
        const auto connection = only(QStringLiteral("connection"));
        if (!connectionID || !connection)
            return std::nullopt;
        const auto id = parseUuid(*connection);
        if (!id || *id != *connectionID)
            return std::nullopt;
    }
    return status;
}

std::optional<QUrl> ConnectorArtwork::url(const QString& path, const QUrl& baseURL)
{
    static const QString folder = QString::fromLatin1(prefix);
    if (!path.startsWith(folder) || path.contains(u'?') || path.contains(u'#'))
        return std::nullopt;
    // Checked as the server will read it: decoded once, and nothing left that decodes again.
    const QString decoded = QUrl::fromPercentEncoding(path.toUtf8());
    // The size test refuses the bare folder, and the character tests catch encoded forms such as
    // "%3F" that the raw check above lets through.
    if (!decoded.startsWith(folder) || decoded.size() == folder.size() || decoded.contains(u'%')
        || decoded.contains(u'\\') || decoded.contains(u'?') || decoded.contains(u'#'))
        return std::nullopt;
    // Empty segments are refused too, which rules out "a//b" and a trailing slash.
    for (const QStringView segment : QStringView(decoded).mid(folder.size()).split(u'/')) {
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            return std::nullopt;
    }
    const QUrl reference(path, QUrl::StrictMode);
    if (!reference.isValid() || !reference.isRelative())
        return std::nullopt;
    const QUrl resolved = baseURL.resolved(reference);
    // Resolving can rewrite the path, so origin and folder are tested again on the address that is
    // returned.
    if (!resolved.isValid() || resolved.scheme() != baseURL.scheme() || resolved.host() != baseURL.host()
        || resolved.port() != baseURL.port() || !resolved.path(QUrl::FullyDecoded).startsWith(folder)
        || resolved.hasQuery() || resolved.hasFragment())
        return std::nullopt;
    return resolved;
}

} // namespace tessary

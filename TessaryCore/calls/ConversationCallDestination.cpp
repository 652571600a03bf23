/*
 * Recognises an environment's two kinds of call link: a web link, whose path yields the call id,
 * and a short link, which is only confirmed by its shape. Both must pass the same host check
 * before their path is looked at.
 */
#include "TessaryCore/calls/ConversationCallDestination.h"

#include "TessaryCore/net/AppWebHost.h"

#include <QRegularExpression>

namespace tessary {

namespace {

// https, exactly the given host, no port and no user information (not even an empty "@").
bool onHost(const QUrl& url, const std::optional<QString>& host)
{
    // No host means no match, so a local short link is refused; so is a written `:443`, as port()
    // is -1 only when none is given.
    return host && url.isValid() && url.scheme() == u"https" && url.host() == *host && url.port() == -1
           && url.userName().isEmpty() && url.password().isEmpty() && !url.authority(QUrl::FullyEncoded).contains(u'@');
}

} // namespace

std::optional<QString> ConversationCallDestination::shortLinkHost(AppEnvironment environment)
{
    switch (environment.value()) {
    case AppEnvironment::production: return QString::fromLatin1(productionShortLinkHost);
    case AppEnvironment::staging: return QString::fromLatin1(stagingShortLinkHost);
    case AppEnvironment::local: break;
    }
    return std::nullopt;
}

std::optional<ConversationCallDestination> ConversationCallDestination::from(const QUrl& url,
                                                                             AppEnvironment environment)
{
    if (!onHost(url, AppWebHost::of(environment)))
        return std::nullopt;
    static const QRegularExpression idPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,120}")));
    // Empty parts are skipped, so `/calls/abc/` still gives two pieces; decoding comes first, so
    // `/calls/a%2Fb` gives three and is refused.
    const QStringList pieces = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    if (pieces.size() != 2 || pieces[0] != u"calls" || !idPattern.match(pieces[1]).hasMatch())
        return std::nullopt;
    return ConversationCallDestination{pieces[1]};
}

bool ConversationCallDestination::isShortLink(const QUrl& url, AppEnvironment environment)
{
    if (!onHost(url, shortLinkHost(environment)) || url.hasQuery() || url.hasFragment())
        return false;
    static const QRegularExpression pathPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("/[A-Za-z0-9_-]{22}")));
    // The encoded path keeps `%2F` as it is, and `%` fails the pattern, as does a trailing slash.
    return pathPattern.match(url.path(QUrl::FullyEncoded)).hasMatch();
}

} // namespace tessary

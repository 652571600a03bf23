/*
 * Runs a link through a chain of checks and yields its browser id only when each one passes; the
 * first failure returns no value.
 */
#include "TessaryCore/conversation/ConversationBrowserDestination.h"

#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/net/AppWebHost.h"

#include <QUrlQuery>

namespace tessary {

std::optional<ConversationBrowserDestination> ConversationBrowserDestination::from(const QUrl& url,
                                                                                   AppEnvironment environment)
{
    const auto host = AppWebHost::of(environment);
    if (!host || !url.isValid())
        return std::nullopt;
    if (url.scheme() != u"https" || url.host() != *host)
        return std::nullopt;
    // QUrl::port() gives -1 only when no port is written, so even an explicit :443 is refused.
    if (!url.userName().isEmpty() || !url.password().isEmpty() || url.port() != -1)
        return std::nullopt;
    // Empty segments are dropped, so a trailing slash after the UUID still leaves two pieces.
    const QStringList pieces = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    if (pieces.size() != 2 || pieces[0] != u"browser" || !parseUuid(pieces[1]))
        return std::nullopt;
    const QUrlQuery query(url);
    for (const auto& item : query.queryItems(QUrl::FullyDecoded))
        if (item.first == u"file")
            return std::nullopt;
    return ConversationBrowserDestination{pieces[1]};
}

} // namespace tessary

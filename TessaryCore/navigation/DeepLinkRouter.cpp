/*
 * Reads chat links into routes or side chat ids, with a stricter test for the one that starts a
 * call. named() matches the words leniently; parse() and outsideLink() both build on it, then let
 * chatVoice through only when the encoded URL or the raw text equals callLink. Text from outside
 * has to go through outsideLink() first, since the QUrl it returns no longer shows how the link
 * was spelled.
 */
#include "TessaryCore/navigation/DeepLinkRouter.h"

#include "TessaryCore/base/UuidText.h"

#include <QStringList>
#include <QUrlQuery>

namespace tessary {

std::optional<DeepLinkRoute> ParsedDeepLink::routeValue() const
{
    if (const auto* r = std::get_if<DeepLinkRoute>(&value_))
        return *r;
    return std::nullopt;
}

std::optional<QUuid> ParsedDeepLink::sideChatID() const
{
    if (const auto* id = std::get_if<QUuid>(&value_))
        return *id;
    return std::nullopt;
}

size_t qHash(const ParsedDeepLink& link, size_t seed)
{
    if (const auto route = link.routeValue())
        return qHashMulti(seed, 0, static_cast<int>(*route));
    // The variant holds one of two types, so when there is no route the id is there to
    // dereference.
    return qHashMulti(seed, 1, *link.sideChatID());
}

namespace {

// The route as the link's words name it, a call whatever its spelling.
std::optional<ParsedDeepLink> named(const QUrl& url)
{
    if (!url.isValid() || url.scheme().toLower() != QLatin1StringView("tessaryhq"))
        return std::nullopt;
    if (url.host().toLower() != QLatin1StringView("chat"))
        return std::nullopt;

    // Empty parts are dropped, so a path of "//voice" is still named chatVoice here, and parse()
    // then refuses it. After a path word the query isn't looked at.
    const QStringList components = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    if (!components.isEmpty()) {
        if (components.size() == 1 && components.front() == QLatin1StringView("compose"))
            return ParsedDeepLink::route(DeepLinkRoute::chatCompose);
        if (components.size() == 1 && components.front() == QLatin1StringView("voice"))
            return ParsedDeepLink::route(DeepLinkRoute::chatVoice);
        return std::nullopt;
    }

    QStringList chatIDs;
    if (url.hasQuery()) {
        const QUrlQuery query(url.query(QUrl::FullyEncoded));
        for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
            if (name == QLatin1StringView("chat_id"))
                chatIDs.append(value);
    }
    if (chatIDs.isEmpty())
        return ParsedDeepLink::route(DeepLinkRoute::chat);
    // Repeated chat_id items are refused even when they hold the same id.
    if (chatIDs.size() > 1)
        return std::nullopt;
    if (const auto id = parseUuid(chatIDs.front()))
        return ParsedDeepLink::sideChat(*id);
    return std::nullopt;
}

} // namespace

std::optional<ParsedDeepLink> DeepLinkRouter::parse(const QUrl& url)
{
    auto link = named(url);
    if (link && link->routeValue() == DeepLinkRoute::chatVoice
        && url.toEncoded() != QByteArrayView(callLink.data(), callLink.size()))
        return std::nullopt;
    return link;
}

std::optional<QUrl> DeepLinkRouter::outsideLink(QStringView text)
{
    const QUrl url(text.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    const auto link = named(url);
    // An address that isn't a chat link gives no `link` and passes through unchanged. The text is
    // compared, not `url`, because QUrl lowers a scheme written in capitals and would make it look
    // exact.
    if (link && link->routeValue() == DeepLinkRoute::chatVoice && text != callLink)
        return std::nullopt;
    return url;
}

} // namespace tessary

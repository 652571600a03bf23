/*
 * Fixes which links the app accepts and what they open. parse works on a QUrl and is lenient for
 * the plain chat link, but takes the voice link, which starts a call, only in one form.
 * outsideLink works on the raw text, since QUrl lower-cases scheme and host and so hides
 * differences an exact match has to see. The remaining tests cover equality and hashing of the
 * parsed values and the identity of focus requests.
 */
#include "TessaryCore/navigation/AppNavigationTypes.h"
#include "TessaryCore/navigation/DeepLinkRouter.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace tessary;

namespace {

const QString kId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QUuid kUuid = QUuid::fromString(kId);

TEST(DeepLinkRouter, Table)
{
    const auto chat = ParsedDeepLink::route(DeepLinkRoute::chat);
    const auto compose = ParsedDeepLink::route(DeepLinkRoute::chatCompose);
    const auto voice = ParsedDeepLink::route(DeepLinkRoute::chatVoice);
    const auto side = ParsedDeepLink::sideChat(kUuid);
    // No value means the link is refused, not that it opens the plain chat. A chat_id that is
    // empty, malformed, in braces or given twice refuses the whole link. CHAT_ID is just an
    // unknown query item, as names are case-sensitive, so that link opens the plain chat.
    const struct {
        QString link;
        std::optional<ParsedDeepLink> expected;
    } cases[] = {
        {"tessaryhq://chat", chat},
        {"TESSARYHQ://Chat", chat},
        {"tessaryhq://chat/", chat},
        {"tessaryhq://chat//", chat},
        {"tessaryhq://chat?foo=bar", chat},
        {"tessaryhq://chat/compose", compose},
        {"tessaryhq://chat/compose/", compose},
        {"tessaryhq://chat/voice", voice},
        // Only the exact link starts a call.
        {"tessaryhq://chat/voice?chat_id=" + kId, std::nullopt},
        {"tessaryhq://user:pw@chat/voice", std::nullopt},
        {"tessaryhq://chat:99/voice", std::nullopt},
        {"tessaryhq://chat/voice?x=1", std::nullopt},
        {"tessaryhq://chat/voice#frag", std::nullopt},
        {"tessaryhq://chat//voice", std::nullopt},
        {"tessaryhq://chat/voice/", std::nullopt},
        {"tessaryhq://chat/Compose", std::nullopt},
        {"tessaryhq://chat/compose/now", std::nullopt},
        {"tessaryhq://chat/settings", std::nullopt},
        {"tessaryhq://chat?chat_id=" + kId, side},
        {"tessaryhq://chat?chat_id=" + kId.toUpper(), side},
        {"tessaryhq://chat/?chat_id=" + kId, side},
        {"tessaryhq://chat?foo=1&chat_id=" + kId, side},
        {"tessaryhq://chat?chat_id=", std::nullopt},
        {"tessaryhq://chat?chat_id", std::nullopt},
        {"tessaryhq://chat?chat_id=abc", std::nullopt},
        {"tessaryhq://chat?chat_id={" + kId + "}", std::nullopt},
        {"tessaryhq://chat?chat_id=" + kId + "&chat_id=" + kId, std::nullopt},
        {"tessaryhq://chat?CHAT_ID=" + kId, chat},
        {"tessaryhq:chat", std::nullopt},
        {"tessaryhq://calls", std::nullopt},
        {"https://chat", std::nullopt},
        {"tessary://chat", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeepLinkRouter::parse(QUrl(c.link)), c.expected) << c.link.toStdString();
}

TEST(DeepLinkRouter, AnOutsideLinkStartsACallOnlyInItsExactForm)
{
    // %76 is an encoded "v", so that link means voice once decoded but is not the exact text and
    // is refused. %63ompose passes in the same encoded form because it starts no call. A value for
    // the example.com link means only that the text was let through, as parse itself refuses https
    // links.
    const std::pair<const char*, bool> cases[] = {
        {"tessaryhq://chat/voice", true},
        {"tessaryhq://CHAT/voice", false},
        {"TESSARYHQ://chat/voice", false},
        {"tessaryhq://chat/%76oice", false},
        {"tessaryhq://user:pw@chat/voice", false},
        {"tessaryhq://chat/voice#frag", false},
        // Other links keep the router's own tolerance.
        {"TESSARYHQ://Chat", true},
        {"tessaryhq://chat/%63ompose", true},
        {"https://example.com/x", true},
        {"", false},
        {"not a url ::", false},
    };
    for (const auto& [text, taken] : cases)
        EXPECT_EQ(DeepLinkRouter::outsideLink(QString::fromLatin1(text)).has_value(), taken) << text;
}

TEST(DeepLinkRouter, ValuesHashByCaseThenPayload)
{
    // Four entries go in and the repeated chat route collapses, which needs equal values to have
    // equal hashes.
    const QSet<ParsedDeepLink> set{ParsedDeepLink::route(DeepLinkRoute::chat),
                                   ParsedDeepLink::route(DeepLinkRoute::chat), ParsedDeepLink::sideChat(kUuid),
                                   ParsedDeepLink::route(DeepLinkRoute::chatVoice)};
    EXPECT_EQ(set.size(), 3);
    // The id is null, so only the kind of link tells these two apart.
    EXPECT_FALSE(ParsedDeepLink::route(DeepLinkRoute::chat) == ParsedDeepLink::sideChat(QUuid()));
}

TEST(AppNavigationTypes, TabsAndFocusRequests)
{
    EXPECT_EQ(analyticsValue(AppTab::settings), "settings");
    EXPECT_EQ(analyticsValue(AppTab::chat), "chat");

    // Each request gets an id of its own, so asking twice with the same arguments counts as two
    // requests. A copy keeps the id and stays equal.
    const ChatFocusRequest first("token", true);
    const ChatFocusRequest second("token", true);
    EXPECT_FALSE(first == second);
    EXPECT_FALSE(first.id.isNull());
    const ChatFocusRequest copy = first;
    EXPECT_EQ(copy, first);
}

} // namespace

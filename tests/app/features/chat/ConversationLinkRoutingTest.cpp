/*
 * Checks how a link is sorted into a kind of route and what the chat page then does with it. The
 * first tests pass addresses straight to ConversationLinkRoute::of; the rest send them through the
 * page's openLink and look at the page's own state or at the list of links handed to the desktop.
 * Short call links are resolved by a coroutine, so those tests replace the resolver before showing
 * the page and then wait for its result or for its absence.
 */
#include "tests/app/features/chat/ChatScreenFixture.h"

#include "Tessary/features/chat/ConversationLinkRoute.h"

using namespace tessary;
using namespace tessary::test;

using RouteKind = ConversationLinkRoute::Kind;

namespace {

TEST(ConversationLinkRoute, TheFirstKindThatClaimsALinkWins)
{
    const QString uuid = QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427");
    const QString token(40, u'k');
    struct Case {
        QString url;
        RouteKind kind;
    };
    // Each row is judged separately, and a failure prints its link. Mail, phone, script and
    // user-name links are ignored, while a web link that no kind claims is external. The file path
    // with an id is claimed even on an unrelated host.
    const Case cases[] = {
        {QStringLiteral("mailto:someone@example.com"), RouteKind::ignored},
        {QStringLiteral("tel:+15551234"), RouteKind::ignored},
        {QStringLiteral("https://user@example.com/"), RouteKind::ignored},
        {QStringLiteral("javascript:alert(1)"), RouteKind::ignored},
        {QStringLiteral("HTTPS://EXAMPLE.COM/page"), RouteKind::external},
        {QStringLiteral("https://app.tessary.app/setup/github"), RouteKind::setup},
        // A staging set-up link falls through, and nothing else claims it.
        {QStringLiteral("https://staging-app.tessary.app/setup/github"), RouteKind::external},
        {QStringLiteral("https://staging-app.tessary.app/vault/fill/") + uuid + u'#' + token, RouteKind::vaultRequest},
        {QStringLiteral("https://app.tessary.app/settings/vault?view=new"), RouteKind::vaultNewItem},
        {QStringLiteral("https://app.tessary.app/calls/call_123"), RouteKind::call},
        {QStringLiteral("https://go.tessary.app/abcdefghijklmnopqrstuv"), RouteKind::shortCall},
        {QStringLiteral("https://app.tessary.app/browser/") + uuid, RouteKind::browser},
        {QStringLiteral("https://any.example/api/v1/files/") + uuid + QStringLiteral("/content"), RouteKind::file},
        {QStringLiteral("https://api.tessary.app/api/v1/conversations/artifacts/abc/report.pdf"), RouteKind::file},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConversationLinkRoute::of(QUrl(c.url)).kind, c.kind) << c.url.toStdString();

    // The name comes from the last part of the path with its escapes decoded, so q3%20final.pdf
    // becomes "q3 final.pdf". An upload path gives no artifact id.
    const auto file = ConversationLinkRoute::of(
        QUrl(QStringLiteral("https://api.tessary.app/api/v1/conversations/uploads/x/q3%20final.pdf")));
    ASSERT_TRUE(file.file);
    EXPECT_EQ(file.file->filename, QStringLiteral("q3 final.pdf"));
    EXPECT_FALSE(file.file->artifactID);
    // The template in the query sets the card flag; the same link without it leaves the flag off,
    // as the page test below checks.
    EXPECT_TRUE(
        ConversationLinkRoute::of(QUrl(QStringLiteral("https://app.tessary.app/settings/vault?view=new&template=card")))
            .vaultCard);
}

TEST(ConversationLinkRoute, ACustomServerLinkIsClaimedByItsParserBeforeVaultAndCalls)
{
    ConversationLinkParsers parsers;
    // Claims by host alone and returns nothing for other hosts, which leaves those links to the
    // remaining kinds.
    parsers.customMCPLaunch = [](const QUrl& url, AppEnvironment) -> std::optional<NativeConnectorDestination> {
        if (url.host() == u"api.tessary.app")
            return NativeConnectorDestination::customMCP(std::nullopt, true);
        return std::nullopt;
    };
    EXPECT_EQ(ConversationLinkRoute::of(QUrl(QStringLiteral("https://api.tessary.app/mcp/launch")), parsers).kind,
              RouteKind::customMCP);
}

class ChatScreenLinks : public ChatScreenFixture { };

TEST_F(ChatScreenLinks, ATappedLinkOpensInsideTheAppOrInTheDesktop)
{
    shown();
    page->openLink(QUrl(QStringLiteral("ftp://example.com/x")));
    page->openLink(QUrl(QStringLiteral("https://example.com/")));
    // Comparing the whole list also proves that the ftp link before it was dropped and not passed
    // on.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/"))});

    page->openLink(QUrl(QStringLiteral("https://app.tessary.app/settings/vault?view=new")));
    EXPECT_TRUE(page->addingVaultItem());
    EXPECT_FALSE(page->vaultCardRequested());
    page->openLink(QUrl(QStringLiteral("https://app.tessary.app/calls/call_9")));
    ASSERT_TRUE(page->callDestination());
    EXPECT_EQ(page->callDestination()->id, QStringLiteral("call_9"));
}

TEST_F(ChatScreenLinks, AShortCallLinkIsResolvedAndANewerTapOrAnotherAccountDropsTheResult)
{
    int resolving = 0;
    // Counts the call at once, then waits 5 ms on a timer, which leaves a gap in which a newer tap
    // or a sign-out can overtake the result. It captures a local by reference, so the test must
    // outlast every call it starts.
    network.resolveShortCallLink = [&](QUrl) -> QCoro::Task<std::optional<ConversationCallDestination>> {
        ++resolving;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(5);
        co_await timer;
        co_return ConversationCallDestination{QStringLiteral("resolved")};
    };
    const QUrl shortLink(QStringLiteral("https://go.tessary.app/abcdefghijklmnopqrstuv"));
    shown();
    page->openLink(shortLink);
    ASSERT_TRUE(waitUntil([&] { return page->callDestination().has_value(); }));
    EXPECT_EQ(page->callDestination()->id, QStringLiteral("resolved"));
    // Clears the first result, so the checks below cannot pass or fail because of it.
    page->closeCall();

    // Superseded by another tap.
    page->openLink(shortLink);
    page->openLink(QUrl(QStringLiteral("https://example.com/")));
    // The condition is never true, so this simply runs events for 100 ms, well past the resolver's
    // 5 ms, giving a late result time to show up.
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(page->callDestination());

    // Signed out meanwhile.
    page->openLink(shortLink);
    // Clearing the token signs the account out while the link is still being resolved.
    appState->setToken(std::nullopt);
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(page->callDestination());
    // Each of the three taps on the short link reached the resolver, so the last two results were
    // dropped and not merely never requested.
    EXPECT_EQ(resolving, 3);
}

TEST_F(ChatScreenLinks, AShortLinkThatResolvesToNothingOpensInTheDesktop)
{
    network.resolveShortCallLink = [](QUrl) -> QCoro::Task<std::optional<ConversationCallDestination>> {
        // The co_return below is never reached, but it makes this lambda a coroutine, so the
        // exception surfaces when the task is awaited and not from the call itself.
        throw std::runtime_error("offline");
        co_return std::nullopt;
    };
    shown();
    const QUrl shortLink(QStringLiteral("https://go.tessary.app/abcdefghijklmnopqrstuv"));
    page->openLink(shortLink);
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    // The desktop gets the original short link, so a failed lookup still takes the reader
    // somewhere.
    EXPECT_EQ(opened.front(), shortLink);
}

} // namespace

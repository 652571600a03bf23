/*
 * Drives the hand-off that opens a conversation's page in a helper's browser window, with a fake
 * helper in place of the real one. A test changes the connection or the token, lets the hand-off
 * react, and then reads its content state along with the requests the fake recorded. The answers
 * and the closing of the window go back through callbacks stored with each request. A page address
 * is built first, and an identifier that isn't a UUID stops the run before the helper is asked.
 */
#include "TessaryCore/browser/ConversationBrowserHandoff.h"
#include "TessaryCore/base/UuidText.h"
#include "tests/core/browser/FakeBrowserHelper.h"

#include <gtest/gtest.h>

using namespace tessary;
using tessary::test::FakeBrowserHelper;
using Content = ConversationBrowserHandoff::Content;

namespace {

const QString browserID = QStringLiteral("3f2b8c1e-9a7d-4e21-b5c3-0d6f8a9e1b2c");
const QUrl origin(QStringLiteral("https://app.tessary.app"));
const QUrl api(QStringLiteral("https://api.tessary.app"));

// The hand-off keeps a pointer to the helper and lambdas that capture this struct. It is declared
// last so that it is destroyed first, while the helper and the token still exist.
struct Sheet {
    FakeBrowserHelper helper;
    std::optional<QString> token = QStringLiteral("tok-1");
    int dismissals = 0;
    std::unique_ptr<ConversationBrowserHandoff> handoff;

    explicit Sheet(std::optional<QString> id = browserID)
    {
        // The token is read through the lambda at the time of each call, so a test signs out or in
        // by changing the field and doesn't have to build a new hand-off.
        handoff = std::make_unique<ConversationBrowserHandoff>(
            id, &helper, [this] { return token; }, origin, api);
        QObject::connect(handoff.get(), &ConversationBrowserHandoff::dismissRequested, [this] { ++dismissals; });
    }
};

} // namespace

TEST(ConversationBrowserHandoff, PageAddressCarriesOnlyAUuid)
{
    EXPECT_EQ(ConversationBrowserHandoff::pageURL(origin, browserID)->toString(),
              QStringLiteral("https://app.tessary.app/browser/") + browserID + QStringLiteral("?embedded=1"));
    EXPECT_EQ(ConversationBrowserHandoff::pageURL(origin, std::nullopt)->toString(),
              QStringLiteral("https://app.tessary.app/browser?embedded=1"));
    // An empty identifier is refused like the others; only a missing one, nullopt, gives the plain
    // browser page.
    for (const char* bad : {"../../admin", "x?embedded=0&a=", "a#b", "", "3f2b8c1e"})
        EXPECT_FALSE(ConversationBrowserHandoff::pageURL(origin, QString::fromLatin1(bad))) << bad;
}

TEST(ConversationBrowserHandoff, WaitsForTheHelperThenOpensItsWindowWithTheSession)
{
    Sheet sheet;
    sheet.handoff->update();
    EXPECT_EQ(sheet.handoff->content(), Content::waiting);
    EXPECT_TRUE(sheet.helper.opens.empty()) << "the sheet never starts the connection itself";

    // The fake emits its change signal here, and the hand-off opens the window from that alone,
    // without another update().
    sheet.helper.setConnected(true);
    ASSERT_EQ(sheet.helper.opens.size(), 1u);
    // This reference points into a vector that grows with the next open, so it must not be used
    // after the reconnect below; the later checks index the vector again.
    const auto& open = sheet.helper.opens.back();
    EXPECT_EQ(open.request.pageURL.toString(),
              QStringLiteral("https://app.tessary.app/browser/") + browserID + QStringLiteral("?embedded=1"));
    EXPECT_EQ(open.request.apiHost, QStringLiteral("api.tessary.app"));
    EXPECT_EQ(open.request.token, QStringLiteral("tok-1"));
    EXPECT_EQ(open.id, sheet.handoff->requestID());
    EXPECT_TRUE(parseUuid(open.id));
    EXPECT_EQ(sheet.handoff->content(), Content::open);

    // Disconnecting gives up the window; reconnecting asks again under a new identifier.
    sheet.helper.setConnected(false, QStringLiteral("The helper stopped."));
    EXPECT_EQ(sheet.handoff->content(), Content::unavailable);
    EXPECT_EQ(sheet.handoff->unavailableMessage(), QStringLiteral("The helper stopped."));
    EXPECT_FALSE(sheet.helper.openID);
    sheet.helper.setConnected(true);
    ASSERT_EQ(sheet.helper.opens.size(), 2u);
    EXPECT_NE(sheet.helper.opens[1].id, sheet.helper.opens[0].id);
}

TEST(ConversationBrowserHandoff, FailuresRetriesAndTheEndOfTheWindow)
{
    Sheet sheet;
    sheet.helper.setConnected(true);
    sheet.handoff->update();
    // Connecting and updating lead to one request between them, not to one each.
    ASSERT_EQ(sheet.helper.opens.size(), 1u);
    const QString first = sheet.helper.opens[0].id;
    sheet.helper.answer(QStringLiteral("The Desktop browser didn\u2019t respond. Try again."));
    EXPECT_EQ(sheet.handoff->content(), Content::unavailable);
    EXPECT_EQ(sheet.handoff->unavailableMessage(),
              QStringLiteral("The Desktop browser didn\u2019t respond. Try again."));

    sheet.handoff->retry();
    ASSERT_EQ(sheet.helper.opens.size(), 2u);
    // The fake also closes the old window by itself on a new open, but records that as "<any>".
    // Finding the identifier shows that the hand-off named the window it was closing.
    EXPECT_TRUE(sheet.helper.closeRequests.contains(first)) << "the earlier window closes first";
    EXPECT_EQ(sheet.handoff->content(), Content::open) << "a new run clears the failure";
    sheet.helper.answer(std::nullopt);
    EXPECT_FALSE(sheet.handoff->error());

    sheet.helper.userClosed();
    EXPECT_EQ(sheet.dismissals, 1);

    sheet.handoff->disappear();
    // The user has already closed the window, yet the close request still goes out under the
    // current identifier; the fake records it and has nothing left to close.
    EXPECT_EQ(sheet.helper.closeRequests.last(), sheet.handoff->requestID());
}

TEST(ConversationBrowserHandoff, SignedOutAndBadIdentifiersNeverReachTheHelper)
{
    Sheet signedOut;
    signedOut.token.reset();
    signedOut.helper.setConnected(true);
    signedOut.handoff->update();
    EXPECT_EQ(signedOut.handoff->unavailableMessage(), QStringLiteral("Sign in to open your browser."));
    EXPECT_TRUE(signedOut.helper.opens.empty());
    // Signing in runs the hand-off again by itself once the key changes.
    signedOut.token = QStringLiteral("tok-2");
    signedOut.handoff->update();
    ASSERT_EQ(signedOut.helper.opens.size(), 1u);
    EXPECT_EQ(signedOut.helper.opens[0].request.token, QStringLiteral("tok-2"));

    // Helper and token are both in order here, so the identifier alone is what keeps the request
    // back.
    Sheet injected(QStringLiteral("x/../../settings?embedded=0"));
    injected.helper.setConnected(true);
    injected.handoff->update();
    EXPECT_TRUE(injected.helper.opens.empty());
    EXPECT_EQ(injected.handoff->unavailableMessage(),
              QString::fromUtf8(ConversationBrowserHandoff::unreachableMessage));

    ConversationBrowserHandoff withoutHelper(
        browserID, nullptr, [] { return std::optional<QString>(QStringLiteral("t")); }, origin, api);
    withoutHelper.update();
    EXPECT_EQ(withoutHelper.content(), Content::unavailable);
}

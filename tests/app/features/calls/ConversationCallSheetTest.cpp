#include "Tessary/features/calls/CallsScreens.h"
#include "Tessary/features/calls/ui/CallsSheet.h"
#include "Tessary/features/calls/ui/ConversationCallContent.h"
#include "Tessary/features/calls/ui/ConversationCallSheet.h"
#include "TessaryCore/calls/ConversationCallStore.h"
#include "tests/app/features/calls/CallsScreenFixture.h"
#include "tests/core/calls/ScriptedCallHistoryClient.h"

#include <QAbstractButton>
#include <QJsonArray>

namespace tessary::test {
namespace {

class ConversationCallSheetTest : public CallsScreenFixture {
protected:
    // The caller owns the sheet. It must be gone before the fixture is, since it holds pointers to
    // the fixture's state and playback; as a local in the test body it is.
    std::unique_ptr<ConversationCallSheet> open(const QString& id)
    {
        std::unique_ptr<ConversationCallSheet> sheet(CallScreen::sheet(ConversationCallDestination{id}, services()));
        sheet->setScenePhase(ScenePhase::active);
        sheet->resize(700, 900);
        return sheet;
    }
};

TEST_F(ConversationCallSheetTest, FollowsAScriptedCallLiveAddingOnlyTheNewLines)
{
    module().addContact(owner, QStringLiteral("+14155550199"), QStringLiteral("Luigi Rossi"));
    // The scripted call plays three turns and then finishes as completed, so the sheet can be
    // caught both while lines are arriving and after the end.
    module().playScriptedCall(owner,
                              QJsonObject{{"call_id", "live_1"},
                                          {"direction", "outbound"},
                                          {"to_number", "+14155550199"},
                                          {"objective", "Reserve a table"}},
                              {{"agent", "A table for two, please."}, {"user", "What time?"}, {"agent", "Seven."}}, 150,
                              QStringLiteral("completed"));
    auto sheet = open(QStringLiteral("live_1"));
    EXPECT_EQ(sheet->face(), ConversationCallSheet::Face::loading);
    ASSERT_TRUE(waitFor([&] { return sheet->face() == ConversationCallSheet::Face::call; }));
    ConversationCallContent* content = sheet->content();
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(waitFor([&] { return content->rowCount() >= 1; }));
    // Read once the first row is there, so that loading the transcript in the first place does not
    // count. If a later line caused the whole transcript to be replaced, this number would change
    // and the comparison below would fail.
    const quint64 replacements = sheet->store().transcriptReplacements();
    ASSERT_TRUE(waitFor([&] { return content->rowCount() == 3; }));
    // Each line was added to the rows already there.
    EXPECT_EQ(sheet->store().transcriptReplacements(), replacements);
    // Labels come from the role of the turn: agent becomes Quibb and user becomes Recipient.
    EXPECT_EQ(content->rowLabel(0), "Quibb");
    EXPECT_EQ(content->rowLabel(1), "Recipient");

    // The end of the call and the contact's name are separate results, so each is waited for
    // before the final state is checked.
    ASSERT_TRUE(waitFor([&] { return sheet->store().call() && !sheet->store().call()->isActive(); }));
    ASSERT_TRUE(waitFor([&] { return sheet->matchedName() == QStringLiteral("Luigi Rossi"); }));
    EXPECT_EQ(sheet->store().call()->disposition, QStringLiteral("completed"));
    // A finished call without a recording yet shows a notice in place of the recording panel.
    EXPECT_FALSE(content->showsRecordingPanel());
    EXPECT_EQ(content->noticeText(), QStringLiteral("Recording processing"));
    EXPECT_FALSE(content->jumpVisible());
    // The tile shows the matched contact's name instead of +14155550199.
    EXPECT_EQ(content->strip()->partyTile().caption, "Luigi Rossi");
}

TEST_F(ConversationCallSheetTest, ANameLookedUpForASessionThatEndedIsNotShown)
{
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // Both changes end the session that asked for the name, one leaving no session and the other
    // leaving a different one.
    const std::vector<Case> cases{
        {"signed out", [&] { state->signOut(); }},
        {"another account", [&] { state->completeSignIn(server->accounts().signIn(QStringLiteral("+15550199"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before this one left the state signed out or on another account, so the
        // original session is put back first.
        state->completeSignIn(token);
        const QString id = QStringLiteral("named-") + QString::fromLatin1(c.what).replace(u' ', u'-');
        module().playScriptedCall(
            owner, QJsonObject{{"call_id", id}, {"direction", "outbound"}, {"to_number", "+14155550199"}},
            {{"agent", "Hello."}}, 0, QStringLiteral("completed"));
        // The look-up waits for the test's answer; the call itself comes from the stand-in.
        auto lookups = std::make_shared<ScriptedCallHistoryClient>();
        CallsServices withLookups = services();
        withLookups.history = lookups;
        std::unique_ptr<ConversationCallSheet> sheet(CallScreen::sheet(ConversationCallDestination{id}, withLookups));
        sheet->setScenePhase(ScenePhase::active);
        // An entry here means the sheet has sent its look-up and is waiting, which is the moment
        // the session has to change.
        ASSERT_TRUE(waitFor([&] { return !lookups->identity.empty(); }));
        auto asked = lookups->identity.back();
        // Shows that the question was asked on behalf of the original session.
        EXPECT_EQ(asked.get<1>(), token);

        // The session changes before the answer is given. The answer is a full match for the right
        // number, so nothing but the change of session can keep the name from showing.
        c.change();
        NativeContactIdentityResult matched{
            ContactIdentityKind::phone, QStringLiteral("+14155550199"), QStringLiteral("matched"),
            NativeContactIdentityContact{NativeContactSource::quibb, "c1", "Luigi Rossi"}};
        asked.answer({matched});
        // Nothing is supposed to happen, so there is no condition to wait for; a fixed number of
        // event turns gives a late name the chance to appear.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_FALSE(sheet->matchedName());
    }
}

TEST_F(ConversationCallSheetTest, SignedOutItWaitsAndSendsNothing)
{
    state->signOut();
    // Cleared after the sign-out, so requests from before the sheet was opened cannot be mistaken
    // for its own.
    server->clearRequests();
    auto sheet = open(QStringLiteral("call_1"));
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->face(), ConversationCallSheet::Face::loading);
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(ConversationCallSheetTest, AnUnknownCallCanBeTriedAgainAndASessionChangeClosesTheSheet)
{
    // No call with this id was seeded, so loading it must end in the unavailable face.
    auto sheet = open(QStringLiteral("nope"));
    ASSERT_TRUE(waitFor([&] { return sheet->face() == ConversationCallSheet::Face::unavailable; }));
    const QString before = sheet->runKey();
    sheet->retry();
    // One retry raises the revision to 1 and gives a new run key. The face returns to loading
    // straight away, before any events run, and the second attempt then fails in the same way.
    EXPECT_EQ(sheet->revision(), 1);
    EXPECT_NE(sheet->runKey(), before);
    EXPECT_EQ(sheet->face(), ConversationCallSheet::Face::loading);
    ASSERT_TRUE(waitFor([&] { return sheet->face() == ConversationCallSheet::Face::unavailable; }));

    int closing = 0;
    QObject::connect(sheet.get(), &ConversationCallSheet::closeRequested, [&closing] { ++closing; });
    state->signOut();
    // The request to close is sent during signOut() itself, and once.
    EXPECT_EQ(closing, 1);
}

TEST_F(ConversationCallSheetTest, TheStreamFollowsTheSceneAndTheUserDecidesWhatStaysInSight)
{
    module().addCall(owner,
                     QJsonObject{{"call_id", "call_1"},
                                 {"status", "in_progress"},
                                 {"to_number", "+15550002"},
                                 {"started_at", "2026-01-01T10:00:00Z"},
                                 {"transcript", QJsonArray{QJsonObject{{"role", "agent"}, {"content", "Hello"}}}}});
    auto sheet = open(QStringLiteral("call_1"));
    sheet->show();
    // Counted on the server's side, so this proves that the stream was really closed in the
    // background and opened again, not just marked so in the store.
    ASSERT_TRUE(waitFor([&] { return module().openStreamCount() == 1; }));
    sheet->setScenePhase(ScenePhase::background);
    ASSERT_TRUE(waitFor([&] { return module().openStreamCount() == 0; }));
    sheet->setScenePhase(ScenePhase::active);
    ASSERT_TRUE(waitFor([&] { return module().openStreamCount() == 1; }));

    ConversationCallContent* content = sheet->content();
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->following());
    // Scrolling by hand stops the view from following and offers the jump button. The turn added
    // next must still become a row, but must not pull the view back down; jumpToLatest() is what
    // restores following.
    content->userScrolled();
    EXPECT_TRUE(content->jumpVisible());
    module().addTurn(QStringLiteral("call_1"), QStringLiteral("user"), QStringLiteral("Hi"));
    ASSERT_TRUE(waitFor([&] { return content->rowCount() == 2; }));
    EXPECT_FALSE(content->following());
    content->jumpToLatest();
    EXPECT_TRUE(content->following());
    EXPECT_FALSE(content->jumpVisible());
    EXPECT_TRUE(content->strip()->clockRunning());
    // The clock belongs to what is on screen: the call is still in progress, yet hiding the sheet
    // stops it at once.
    sheet->hide();
    EXPECT_FALSE(content->strip()->clockRunning());
}

TEST_F(ConversationCallSheetTest, PresentedOverAScreenItGoesWhenClosed)
{
    module().addCall(owner, QJsonObject{{"call_id", "call_1"}, {"status", "completed"}, {"to_number", "+15550002"}});
    QWidget host;
    host.resize(800, 600);
    // A QPointer turns null when the sheet is destroyed, which lets the test look for that without
    // owning the sheet.
    QPointer<CallsSheet> sheet =
        CallScreen::present(ConversationCallDestination{QStringLiteral("call_1")}, &host, services());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->geometry(), host.rect());
    int dismissed = 0;
    QObject::connect(sheet.data(), &CallsSheet::dismissed, [&dismissed] { ++dismissed; });
    sheet->button()->click();
    EXPECT_EQ(dismissed, 1);
    // Dismissal is signalled during the click, but deletion is deferred. Sending the
    // DeferredDelete events by hand carries it out here, where no event loop is running to do so.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(ConversationCallSheetTest, AChatLinkToACallOpensTheSheetAndAnyOtherLinkIsLeftToTheCaller)
{
    QWidget host;
    host.resize(800, 600);
    // The path has the right shape but the host is not the app's, so the result is false and
    // nothing is put over the host widget.
    EXPECT_FALSE(runTask(
        CallsFeature::presentCallLink(QUrl(QStringLiteral("https://example.com/calls/c1")), &host, services())));
    EXPECT_EQ(host.findChild<CallsSheet*>(), nullptr);
    // call_1 was never seeded: the sheet opens on the id taken from the link, without the call
    // having to exist.
    EXPECT_TRUE(runTask(CallsFeature::presentCallLink(QUrl(QStringLiteral("https://app.tessary.app/calls/call_1")),
                                                      &host, services())));
    auto* sheet = host.findChild<ConversationCallSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->destination().id, "call_1");
}

} // namespace
} // namespace tessary::test

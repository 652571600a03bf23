/*
 * Tests when the chat page starts and stops its work as it is selected, covered, sent to the
 * background, signed out or left. The fakes for the store, dictation, voice and companion write
 * each call into a log, and a test clears the log just before a step so that what follows comes
 * from that step. Some reactions happen within the call and others on a later turn, which is why
 * settle() stands before many checks; where it is missing, the reaction has to be immediate. The
 * fixture's clock is moved by hand, so no test waits for a notice to time out.
 */
#include "tests/app/features/chat/ChatScreenFixture.h"

#include "TessaryCore/base/TransientNotice.h"

#include <QDir>
#include <QFileInfo>

using namespace tessary;
using namespace tessary::test;

using Phase = ConversationScreen::ScenePhase;
using VoiceState = LiveVoice::State;

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ChatScreenLifecycle : public ChatScreenFixture { };

TEST_F(ChatScreenLifecycle, OnlyTheActivePageStreamsAndItStopsWhenAnotherChatIsSelected)
{
    const QUuid side = QUuid::createUuid();
    // The page is made for a chat that isn't the selected one, so it exists without being active.
    shown(side);
    EXPECT_FALSE(page->isActive());
    EXPECT_FALSE(store.log.contains(QStringLiteral("start:token-a")));
    EXPECT_FALSE(store.replyHandler) << "an inactive page sets no reply handler";

    appState->setSelectedChatID(side);
    settle();
    EXPECT_TRUE(page->isActive());
    EXPECT_TRUE(page->isOnScreen());
    EXPECT_TRUE(store.log.contains(QStringLiteral("start:token-a")));
    EXPECT_TRUE(dictation.log.contains(QStringLiteral("restoreTake")));
    EXPECT_TRUE(store.replyHandler);
    EXPECT_TRUE(companion.log.contains(QStringLiteral("connect")));

    store.log.clear();
    appState->setSelectedChatID(std::nullopt);
    settle();
    // The whole log is compared: leaving the chat calls stop once and nothing else on the store.
    EXPECT_EQ(store.log, QStringList{QStringLiteral("stop")});
    EXPECT_FALSE(page->isOnScreen());
    EXPECT_TRUE(dictation.log.contains(QStringLiteral("interrupt")));
}

TEST_F(ChatScreenLifecycle, TheBackgroundStopsTheStreamUnlessTheCompanionShowsReplies)
{
    struct Case {
        bool companionOn;
        QStringList backgroundLog;
    };
    // With the companion on, going to the background must leave the store untouched. Coming back
    // makes the same two calls in both cases.
    const Case cases[] = {
        {false, {QStringLiteral("stopForBackground")}},
        {true, {}},
    };
    for (const Case& c : cases) {
        companion.isEnabled = c.companionOn;
        shown();
        store.log.clear();
        page->setScenePhase(Phase::background);
        EXPECT_EQ(store.log, c.backgroundLog) << c.companionOn;
        store.log.clear();
        page->setScenePhase(Phase::active);
        settle();
        EXPECT_EQ(store.log, (QStringList{QStringLiteral("resumeFromBackground"), QStringLiteral("start:token-a")}));
        // The next round needs a page built after the companion's setting has changed.
        page.reset();
    }
}

TEST_F(ChatScreenLifecycle, ANewAccountRestartsTheStreamAndSigningOutStartsNothing)
{
    shown();
    store.log.clear();
    appState->setToken(QStringLiteral("token-b"));
    settle();
    EXPECT_TRUE(store.log.contains(QStringLiteral("start:token-b")));
    store.log.clear();
    appState->setToken(std::nullopt);
    settle();
    // Joined into one string because contains() on a list matches whole entries, and here a start
    // with any token at all would be wrong.
    EXPECT_FALSE(store.log.join(u' ').contains(QStringLiteral("start:")));
}

TEST_F(ChatScreenLifecycle, ACallInProgressOrRequestedTakesTheComposerArea)
{
    shown();
    EXPECT_TRUE(page->showsComposerArea());
    voice.set(VoiceState::connecting);
    EXPECT_FALSE(page->showsComposerArea());
    EXPECT_FALSE(page->statusRows().banner.has_value());
    voice.set(VoiceState::idle);
    // No call is running at this point; a request for one under this account is enough to hide the
    // composer.
    appState->setLiveVoiceRequestToken(QStringLiteral("token-a"));
    EXPECT_FALSE(page->showsComposerArea());
    appState->setLiveVoiceRequestToken(std::nullopt);
    // The chips and composer show whatever the session's status.
    store.session->status = QStringLiteral("failed");
    EXPECT_TRUE(page->showsComposerArea());
}

TEST_F(ChatScreenLifecycle, AChangedVoiceSessionEndsTheCallUnlessThereWasNone)
{
    struct Case {
        std::optional<QString> before;
        std::optional<QString> after;
        bool ends;
    };
    // Going from s1 to s2 or to none ends the call. Going from none to s2 doesn't, since no
    // earlier session was replaced.
    const Case cases[] = {
        {QStringLiteral("s1"), QStringLiteral("s2"), true},
        {QStringLiteral("s1"), std::nullopt, true},
        {std::nullopt, QStringLiteral("s2"), false},
    };
    for (const Case& c : cases) {
        // Without a session of its own, the store has just the bootstrap voice session to offer,
        // which is the value each case changes.
        store.session.reset();
        store.bootstrapVoiceSession = c.before;
        shown();
        // Cleared after the page has appeared, so an end logged at the start can't be taken for
        // the one under test.
        voice.log.clear();
        store.bootstrapVoiceSession = c.after;
        store.emitChanged(ConversationStore::Field::bootstrapSessionID);
        settle();
        EXPECT_EQ(voice.log.contains(QStringLiteral("end:true")), c.ends)
            << c.before.value_or("none").toStdString() << " → " << c.after.value_or("none").toStdString();
        page.reset();
    }
}

TEST_F(ChatScreenLifecycle, OpeningTheLaunchpadInterruptsDictationAndTheComposerButClosingDoesNot)
{
    shown();
    page->setComposerFocused(true);
    page->setFileDropTarget(true);
    page->setLaunchpadOpen(true);
    EXPECT_FALSE(page->composerIsFocused());
    EXPECT_FALSE(page->isFileDropTarget());
    EXPECT_TRUE(dictation.log.contains(QStringLiteral("interrupt")));
    EXPECT_FALSE(appState->isConversationVisible());

    // From here the log must stay empty: closing the launchpad leaves both the dictation and the
    // focus set just before it alone.
    dictation.log.clear();
    page->setComposerFocused(true);
    page->setLaunchpadOpen(false);
    EXPECT_TRUE(page->composerIsFocused());
    EXPECT_TRUE(dictation.log.isEmpty());
    EXPECT_TRUE(appState->isConversationVisible());
}

TEST_F(ChatScreenLifecycle, AReplyIsHeardOnlyInTheVisibleActiveChat)
{
    shown();
    ASSERT_TRUE(store.replyHandler);
    ASSERT_TRUE(appState->isConversationVisible());
    // Called directly, as the store would when a reply arrives.
    store.replyHandler();
    EXPECT_EQ(sounds, 1);

    struct Case {
        const char* what;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    // Each entry makes the chat unseen or unheard in one way and then takes that back.
    const Case cases[] = {
        {"window inactive", [&] { page->setScenePhase(Phase::inactive); }, [&] { page->setScenePhase(Phase::active); }},
        {"launchpad open", [&] { page->setLaunchpadOpen(true); }, [&] { page->setLaunchpadOpen(false); }},
        {"call under way", [&] { voice.set(VoiceState::live); }, [&] { voice.set(VoiceState::idle); }},
        {"browser cover",
         [&] {
             page->openLink(
                 QUrl(QStringLiteral("https://app.tessary.app/browser/1b4e28ba-2fa1-11d2-883f-0016d3cca427")));
         },
         [&] { page->closeBrowser(); }},
    };
    for (const Case& c : cases) {
        c.apply();
        store.replyHandler();
        EXPECT_EQ(sounds, 1) << c.what;
        c.undo();
        settle();
    }
    // One more sound and not more: the four replies in the loop stayed silent, and after the last
    // undo the chat is heard again.
    store.replyHandler();
    EXPECT_EQ(sounds, 2);
}

TEST_F(ChatScreenLifecycle, AFocusRequestIsTakenOnALaterTurnOnlyWhileTheChatCanTakeIt)
{
    // The request arrives while the text can't be edited, so it has to wait.
    store.editable = false;
    shown();
    appState->setChatFocusRequest(ChatFocusRequest(QStringLiteral("token-a"), true));
    settle();
    EXPECT_FALSE(page->composerIsFocused());
    EXPECT_TRUE(appState->chatFocusRequest()) << "kept until the chat can take it";

    store.editable = true;
    // Changing the field above tells nobody; this signal is what makes the page look at the
    // waiting request again.
    store.emitChanged(ConversationStore::Field::isConnected);
    EXPECT_FALSE(page->composerIsFocused()) << "not in the same turn";
    settle();
    EXPECT_TRUE(page->composerIsFocused());
    EXPECT_FALSE(appState->chatFocusRequest());
}

TEST_F(ChatScreenLifecycle, AHandOffFromAnotherScreenLandsInTheComposer)
{
    QuibbHandoff handoff;
    handoff.question = QStringLiteral("What is on my calendar?");
    handoff.title = QStringLiteral("Calendar");
    handoff.behavior = QuibbHandoff::Behavior::holdQuestion;
    // Set before the page exists, so it has to be picked up when the page appears.
    appState->setPendingQuibbHandoff(handoff);
    shown();
    EXPECT_EQ(dictation.text, handoff.question);
    EXPECT_TRUE(dictation.log.contains(QStringLiteral("unblock")));
    // Taken once: if it were kept, the same question could land in the draft again.
    EXPECT_FALSE(appState->pendingQuibbHandoff());
}

TEST_F(ChatScreenLifecycle, AChangeOfAccountClosesEverythingTheOldAccountOpenedTheSetUpSheetToo)
{
    shown();
    // Three links open three different things, so the change of account has something of each kind
    // to close.
    page->openLink(QUrl(QStringLiteral("https://app.tessary.app/setup/github")));
    page->openLink(QUrl(QStringLiteral("https://app.tessary.app/browser/1b4e28ba-2fa1-11d2-883f-0016d3cca427")));
    page->openLink(QUrl(QStringLiteral("https://app.tessary.app/settings/vault?view=new&template=card")));
    QuibbComposerContext context(std::nullopt, std::nullopt);
    context.active = QuibbHandoff{};
    page->setComposerContext(context);
    page->setPreparedImages({ConversationPreparedImage{QUuid::createUuid(), "x", "image/png", "a.png", 1, 1}});
    ASSERT_TRUE(page->setupLink());
    ASSERT_TRUE(page->browserDestination());
    ASSERT_TRUE(page->addingVaultItem());
    // Makes the folder without a download, so its removal can be seen below.
    ASSERT_TRUE(QDir().mkpath(page->previewDirectory()));

    appState->setToken(QStringLiteral("token-b"));
    settle();
    EXPECT_FALSE(page->setupLink()) << "a set-up begun under one account must not go on under the next";
    EXPECT_FALSE(page->browserDestination());
    EXPECT_FALSE(page->addingVaultItem());
    EXPECT_TRUE(page->vaultCardRequested()) << "left as it was";
    EXPECT_TRUE(page->preparedImages().empty());
    EXPECT_FALSE(page->composerContext().active);
    EXPECT_TRUE(dictation.log.contains(QStringLiteral("reset")));
    // The call ends even though none was started here; the account's change alone asks for it.
    EXPECT_TRUE(voice.log.contains(QStringLiteral("end:true")));
    EXPECT_FALSE(QFileInfo::exists(page->previewDirectory()));
}

TEST_F(ChatScreenLifecycle, ARemovalsUndoGoesAfterAShortWhileAndWhenThePageIsLeft)
{
    using std::chrono::milliseconds;
    shown();
    const auto attach = [&] {
        // Works on a copy of the context and sets it back, because the page acts on
        // setComposerContext() and not on edits to a copy.
        QuibbComposerContext context = page->composerContext();
        context.active = QuibbHandoff{};
        page->setComposerContext(context);
    };
    const auto undoShown = [&] { return page->composerContext().removed().has_value(); };
    attach();
    page->removeContext();
    ASSERT_TRUE(undoShown());
    // One millisecond short of the time the Undo is still there, and at exactly showFor it goes.
    clock.advance(TransientNotice::showFor - milliseconds(1));
    EXPECT_TRUE(undoShown());
    clock.advance(milliseconds(1));
    EXPECT_FALSE(undoShown());
    EXPECT_FALSE(page->composerContext().active) << "what was removed stays removed";
    // No timer may be left waiting once the notice has gone.
    EXPECT_EQ(clock.pendingSleepers(), 0);

    // Undone within its while: nothing waits on. A removal after that has a while of its own.
    attach();
    page->removeContext();
    clock.advance(TransientNotice::showFor / 2);
    QuibbComposerContext restored = page->composerContext();
    restored.undoRemoval();
    page->setComposerContext(restored);
    EXPECT_EQ(clock.pendingSleepers(), 0);
    page->removeContext();
    // A whole showFor has now passed since the first removal but half of one since the second. If
    // the first timer were still running, it would take away the second Undo here.
    clock.advance(TransientNotice::showFor / 2);
    EXPECT_TRUE(undoShown());
    clock.advance(TransientNotice::showFor / 2);
    EXPECT_FALSE(undoShown());

    // Leaving the page forgets it: coming back shows no Undo.
    attach();
    page->removeContext();
    ASSERT_TRUE(undoShown());
    // The removal's time isn't up yet, so it is leaving that has to drop both the Undo and its
    // timer.
    page->disappear();
    page->appear();
    settle();
    EXPECT_FALSE(undoShown());
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST_F(ChatScreenLifecycle, AResetRequestClearsTheChatsLocalState)
{
    shown();
    page->openLink(QUrl(QStringLiteral("https://app.tessary.app/browser/1b4e28ba-2fa1-11d2-883f-0016d3cca427")));
    // An empty folder is enough to show that a reset removes the previews.
    ASSERT_TRUE(QDir().mkpath(page->previewDirectory()));
    appState->incrementConversationResetVersion();
    settle();
    EXPECT_FALSE(page->browserDestination());
    EXPECT_TRUE(dictation.log.contains(QStringLiteral("reset")));
    EXPECT_FALSE(QFileInfo::exists(page->previewDirectory()));
    EXPECT_TRUE(voice.log.contains(QStringLiteral("end:true")));
}

TEST_F(ChatScreenLifecycle, LeavingTheScreenWithdrawsRequestsAndRemovesThePreviews)
{
    shown();
    // A call has been asked for but not begun; leaving must take the request back so that it isn't
    // acted on later.
    appState->setLiveVoiceRequestToken(QStringLiteral("token-a"));
    ASSERT_TRUE(QDir().mkpath(page->previewDirectory()));
    page->disappear();
    EXPECT_FALSE(appState->liveVoiceRequestToken());
    EXPECT_FALSE(appState->isConversationVisible());
    // With the handler gone, a reply that arrives after leaving can't reach the page.
    EXPECT_FALSE(store.replyHandler);
    EXPECT_FALSE(QFileInfo::exists(page->previewDirectory()));
}

TEST_F(ChatScreenLifecycle, AReloadRefreshesOnlyAConnectedActiveChatAndACallEndingRefreshesToo)
{
    shown();
    store.log.clear();
    appState->incrementConversationReloadVersion();
    // Checked without settle(): the refresh happens within the call that raises the version.
    EXPECT_EQ(store.log, QStringList{QStringLiteral("refresh")});
    store.connected = false;
    store.log.clear();
    appState->incrementConversationReloadVersion();
    EXPECT_TRUE(store.log.isEmpty());

    voice.set(VoiceState::live);
    EXPECT_EQ(haptics, 1);
    // The store is still marked as not connected, yet the end of a call refreshes it. The log was
    // last cleared before the call began, so the single entry also shows that going live refreshed
    // nothing.
    voice.set(VoiceState::idle);
    EXPECT_EQ(store.log, QStringList{QStringLiteral("refresh")});
}

} // namespace

#include "TessaryCore/voice/MicrophoneNotice.h"

// Without a microphone the dictation button and the call button each say so; the chat shows one of them at a
// time, the newer: the call's replaces the composer's, and the composer's the call's.
TEST_F(ChatScreenLifecycle, OneNoticeAboutTheMicrophoneShowsAtATime)
{
    using DictationState = ConversationDictation::State;
    shown();
    dictation.set(DictationState::blocked);
    voice.voiceNotice = QString::fromUtf8(MicrophoneNotice::voice);
    // Setting the field alone is silent, so the signal is sent by hand to make this the newer
    // notice.
    emit voice.noticeChanged();
    EXPECT_EQ(dictation.state(), DictationState::idle) << "the composer's notice went";
    EXPECT_EQ(page->statusRows().voiceNotice, voice.voiceNotice);

    // The other way round: now the dictation's notice is the newer and the call's has to go.
    dictation.set(DictationState::blocked);
    EXPECT_FALSE(voice.notice());
    EXPECT_FALSE(page->statusRows().voiceNotice);

    // Either alone stays.
    voice.voiceNotice = QString::fromUtf8(MicrophoneNotice::voice);
    // Dictation going idle is a change too, but it brings no notice and so must not clear the
    // call's.
    dictation.set(DictationState::idle);
    emit voice.noticeChanged();
    EXPECT_EQ(page->statusRows().voiceNotice, voice.voiceNotice);
}

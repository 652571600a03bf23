/*
 * Drives a conversation page through its send, retry and stop calls and checks what reaches the
 * store and the dictation. A test gets its page from shown(), arranges the fixture's store,
 * dictation, voice or appState, acts on the page, and calls settle() before reading the results.
 * Sends are judged by the store's log and by its lists of sent turns, contexts and images, where
 * index 0 is the first send. Those objects outlive the page, so a test that loops over cases must
 * drop the page and clear what the last pass left.
 */
#include "tests/app/features/chat/ChatScreenFixture.h"

using namespace tessary;
using namespace tessary::test;

using DictationState = ConversationScreenDictation::State;
using Area = ConversationScreen::ContentArea;

namespace {

class ChatScreenSending : public ChatScreenFixture {
protected:
    // Only the source kind depends on the flag. A sheets source holds back the automatic send of a
    // transcript, a scheduled one does not.
    QuibbHandoff handoff(bool sheets = false)
    {
        QuibbHandoff h;
        h.title = QStringLiteral("Budget");
        h.question = QStringLiteral("Sum the totals");
        QuibbSourceReference source;
        source.source = sheets ? QuibbSourceReference::Source::sheets : QuibbSourceReference::Source::scheduled;
        h.source = source;
        return h;
    }
    // Each call draws a new id, so two images made here differ though their other fields match.
    ConversationPreparedImage image() { return {QUuid::createUuid(), "jpeg", "image/jpeg", "a.jpg", 2, 2}; }
};

TEST_F(ChatScreenSending, ASendThatIsNotPossibleNowDoesNothing)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"call connecting", [&] { voice.current = LiveVoice::State::connecting; }},
        {"call requested", [&] { appState->setLiveVoiceRequestToken(QStringLiteral("token-a")); }},
        {"store can't send", [&] { store.sendable = false; }},
    };
    for (const Case& c : cases) {
        // A new page for each case, with the blocking condition arranged only once the page is
        // there.
        shown();
        c.arrange();
        page->send(QStringLiteral("hi"), {});
        settle();
        EXPECT_TRUE(store.sentTurns.empty()) << c.what;
        // All three conditions are undone whichever case ran. Otherwise a call left connecting
        // would block the next case too, and that case would pass without testing its own
        // condition.
        voice.current = LiveVoice::State::idle;
        appState->setLiveVoiceRequestToken(std::nullopt);
        store.sendable = true;
        page.reset();
    }
}

TEST_F(ChatScreenSending, ATypedSendCarriesTheAttachedContextAndMarksItAcceptedWhateverTheOutcome)
{
    shown();
    QuibbComposerContext context(std::nullopt, std::nullopt);
    context.active = handoff();
    page->setComposerContext(context);
    // The send is made to fail, so the cleared context below can't be the result of a success.
    store.sendResult = false;
    page->send(std::nullopt, {image()});
    settle();
    ASSERT_EQ(store.sentTurns.size(), 1u);
    EXPECT_EQ(store.log.last(), QStringLiteral("send:")) << "no text goes as the empty string";
    // Compared with the local copy, because the page's own context has no active handoff by now.
    EXPECT_EQ(store.sentContexts[0], context.active);
    EXPECT_EQ(store.sentImages[0].size(), 1u);
    EXPECT_FALSE(page->composerContext().active) << "accepted before the send, whatever its outcome";
}

TEST_F(ChatScreenSending, AnAccountChangeDuringADictatedSendLeavesTheTakeAsItIs)
{
    shown();
    // The delay keeps the send in flight while the token changes under it. Without it the send
    // could finish under the first account.
    store.sendDelay = std::chrono::milliseconds(1);
    dictation.hasTake = true;
    dictation.text = QStringLiteral("dictated");
    page->sendDictation();
    appState->setToken(QStringLiteral("token-b"));
    // Waiting for the send to end, and then settling, gives a confirmation its chance to be
    // logged. Checked earlier, the empty log would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return store.completedSends == 1; }));
    settle();
    ASSERT_EQ(store.sentTurns.size(), 1u);
    EXPECT_FALSE(dictation.log.filter(QStringLiteral("confirm")).size())
        << "a send that ends under another account is confirmed neither way";
}

TEST_F(ChatScreenSending, TheReviewedDictationWinsOverWhatTheComposerHandsOver)
{
    shown();
    dictation.hasTake = true;
    dictation.current = DictationState::review;
    dictation.text = QStringLiteral("from dictation");
    // The only image is held by the page, and the send below passes none, so the one image that
    // arrives must be the page's.
    page->setPreparedImages({image()});
    page->send(QStringLiteral("from composer"), {});
    settle();
    ASSERT_EQ(store.sentTurns.size(), 1u);
    EXPECT_EQ(store.log.last(), QStringLiteral("send:from dictation"));
    EXPECT_EQ(store.sentTurns[0], dictation.turn) << "the dictated turn keeps its identifier";
    EXPECT_EQ(store.sentImages[0].size(), 1u);
    EXPECT_TRUE(page->preparedImages().empty());
    EXPECT_TRUE(dictation.log.contains(QStringLiteral("confirm:true")));
}

TEST_F(ChatScreenSending, ARepeatedDictatedSendKeepsTheComposersImages)
{
    shown();
    dictation.hasTake = true;
    // A submission already on the take makes this a repeat. Its text "pending" is what goes out,
    // and the composer's image stays for a later message, where a first send would have used it
    // up.
    dictation.submission = ConversationScreenDictation::Submission{QStringLiteral("pending"), {}, std::nullopt};
    page->setPreparedImages({image()});
    page->sendDictation();
    settle();
    EXPECT_EQ(store.log.last(), QStringLiteral("send:pending"));
    EXPECT_EQ(page->preparedImages().size(), 1u);
}

TEST_F(ChatScreenSending, ADictatedTextLongerThan4000UnitsIsNotSent)
{
    // Both sides of the limit: 4000 goes, 4001 does not. QString counts UTF-16 units, and each 'a'
    // is one.
    for (const auto& [length, sent] : {std::pair{4000, true}, std::pair{4001, false}}) {
        shown();
        dictation.hasTake = true;
        // A submission left by the pass before would turn this send into a repeat of the old text.
        dictation.submission.reset();
        dictation.text = QString(length, u'a');
        store.sentTurns.clear();
        page->sendDictation();
        settle();
        EXPECT_EQ(!store.sentTurns.empty(), sent) << length;
        page.reset();
    }
}

TEST_F(ChatScreenSending, AReadyTranscriptSendsItselfUnlessASpreadsheetIsAttached)
{
    for (const bool sheets : {false, true}) {
        shown();
        store.sentTurns.clear();
        QuibbComposerContext context(std::nullopt, std::nullopt);
        context.active = handoff(sheets);
        page->setComposerContext(context);
        dictation.hasTake = true;
        dictation.submission.reset();
        dictation.text = QStringLiteral("transcript");
        // Set before the state changes, because the move to review is what starts the send. The
        // test itself calls no send method.
        dictation.whenReady = true;
        dictation.set(DictationState::review);
        settle();
        EXPECT_EQ(store.sentTurns.size(), sheets ? 0u : 1u) << sheets;
        page.reset();
    }
}

TEST_F(ChatScreenSending, RetryGoesThroughTheDictationForItsOwnTurnAndIgnoresServerMessages)
{
    shown();
    ConversationMessage server;
    // With no client turn id there is nothing to retry, so the log must show no retry at all.
    server.id = QStringLiteral("msg_1");
    page->retry(server);
    settle();
    EXPECT_TRUE(store.log.filter(QStringLiteral("retry")).isEmpty());

    ConversationMessage draft;
    draft.id = QStringLiteral("d");
    draft.clientTurnID = QUuid::createUuid();
    page->retry(draft);
    settle();
    EXPECT_EQ(store.log.last(), QStringLiteral("retry:") + draft.clientTurnID->toString(QUuid::WithoutBraces));

    dictation.hasTake = true;
    dictation.submission = ConversationScreenDictation::Submission{QStringLiteral("again"), {}, std::nullopt};
    // Now the draft's turn is the dictation's own, so the same call ends as "send:again" and not
    // as a "retry:" entry.
    draft.clientTurnID = dictation.turn;
    page->retry(draft);
    settle();
    EXPECT_EQ(store.log.last(), QStringLiteral("send:again"));
}

TEST_F(ChatScreenSending, TheContentAreaIsBlankWhileLoadingThenEmptyUntilSomethingWasSaid)
{
    shown();
    struct Case {
        bool loading;
        int messages;
        // One entry per call, giving the number of parts in its transcript: {0, 0} is two calls in
        // which nothing was said, which still counts as empty.
        std::vector<int> callParts;
        Area expected;
    };
    const Case cases[] = {
        {true, 0, {}, Area::blank},      {false, 0, {}, Area::empty},   {false, 0, {0, 0}, Area::empty},
        {false, 0, {1}, Area::timeline}, {true, 1, {}, Area::timeline},
    };
    for (const Case& c : cases) {
        store.loadingInitial = c.loading;
        store.messageList.assign(size_t(c.messages), ConversationMessage{});
        store.calls.clear();
        for (int parts : c.callParts) {
            ConversationVoiceTranscript call;
            call.id = QUuid::createUuid().toString();
            call.transcript.assign(size_t(parts), {QStringLiteral("user"), QStringLiteral("hi")});
            store.calls.push_back(call);
        }
        // Read without settling, since the area is worked out from the store when asked for. The
        // last case shows that a message on hand outweighs loading.
        EXPECT_EQ(page->contentArea(), c.expected) << c.loading << c.messages << c.callParts.size();
    }
}

TEST_F(ChatScreenSending, StopAsksTheStoreEvenDuringACall)
{
    shown();
    voice.current = LiveVoice::State::live;
    page->stop();
    settle();
    EXPECT_EQ(store.log.last(), QStringLiteral("cancel"));
}

} // namespace

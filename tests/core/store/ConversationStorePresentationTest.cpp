/*
 * Checks what the store derives for display from its connection, session, turn and messages: the
 * activity state, the typing indicator, and whether editing, sending and voice are possible.
 * Events are delivered through the scripted stream and the derived values are read back after
 * them. The order of precedence is the main subject: connection trouble comes before the turn, a
 * final answer before the session status, and a failed session blocks voice.
 */
#include "ConversationStoreTest.h"

namespace tessary::test {
namespace {

// Starts its tests from a connected store. The test that needs the state before connecting uses
// the base fixture instead.
class ConversationStorePresentationTest : public ConversationStoreTest {
protected:
    void SetUp() override { connect(); }

    // The kind stays optional text, as in the event itself, so a test can pass a name that has no
    // QuibbActivityKind of its own.
    ConversationEvent activity(const QString& id, const QString& turn, const QString& label, const QString& status,
                               std::optional<QString> kind)
    {
        ConversationEvent e = typed(QStringLiteral("activity"));
        e.activity = ConversationActivity{id, turn, label, status, std::nullopt, std::move(kind)};
        return e;
    }
};

// The header says connecting even before start is called. Once the lookup answers, voice can begin
// with the matching token, without waiting for ready; the activity state still carries no session
// at that point.
TEST_F(ConversationStoreTest, BeforeHistoryNothingCanBeSentButMessagesAlreadyCount)
{
    EXPECT_FALSE(store.hasPresentedHistory());
    EXPECT_FALSE(store.canEdit());
    EXPECT_EQ(store.activityState().lifecycle, QuibbActivityLifecycle::connecting);
    EXPECT_EQ(store.activityState().label, QStringLiteral("Connecting\u2026"));
    startTask(store.start(QStringLiteral("tok")));
    client->sessions[0]->resolve(ConversationSession{QStringLiteral("s0"), {}});
    ASSERT_TRUE(settle([&] { return !client->streams.empty(); }));
    EXPECT_EQ(store.voiceSessionID(), QStringLiteral("s0"));
    EXPECT_FALSE(store.activityState().sessionID);
    EXPECT_TRUE(store.canStartVoice(QStringLiteral("tok")));
    EXPECT_FALSE(store.canStartVoice(QStringLiteral("other")));
    EXPECT_FALSE(store.canStartVoice(std::nullopt));

    // The history page requested on ready is left unanswered. A message from the stream is then
    // enough for hasPresentedHistory, while sending still waits for the page.
    lastStream().push(typed(QStringLiteral("ready")));
    lastStream().push(messageEvent(textMessage(QStringLiteral("m1"), QStringLiteral("user"), QStringLiteral("x"))));
    ASSERT_TRUE(settle([&] { return !store.messages().empty(); }));
    EXPECT_TRUE(store.hasPresentedHistory());
    EXPECT_FALSE(store.hasLoadedInitialHistory());
    EXPECT_FALSE(store.canSend());
}

// The submission is left unanswered and no turn event has arrived, so this state comes from the
// local draft alone. That is why the turn is empty while the session is already s1.
TEST_F(ConversationStorePresentationTest, RightAfterASubmissionTheHeaderSaysSending)
{
    startTask(store.send(QStringLiteral("Hello"), {}, QUuid::createUuid(), std::nullopt));
    const QuibbActivityState state = store.activityState();
    EXPECT_EQ(state.lifecycle, QuibbActivityLifecycle::active);
    EXPECT_EQ(state.label, QStringLiteral("Sending\u2026"));
    EXPECT_EQ(state.kind, QuibbActivityKind::working);
    EXPECT_EQ(state.reaction, QuibbAvatarReaction::breathe);
    EXPECT_TRUE(state.busy);
    EXPECT_EQ(state.turnID, QString());
    EXPECT_EQ(state.sessionID, QStringLiteral("s1"));
    EXPECT_TRUE(store.showsTyping());
}

TEST_F(ConversationStorePresentationTest, ActivityLabelsKindsAndTheFinalAnswer)
{
    deliver(sessionEvent(QStringLiteral("s1"), QStringLiteral("in_progress")));
    deliver(turnEvent(QStringLiteral("agent.session.turn.created"), QStringLiteral("t1")));
    EXPECT_TRUE(store.isWorking());

    struct Case {
        QString label;
        std::optional<QString> kind;
        QString shown;
        QuibbActivityKind shownKind;
        QuibbAvatarReaction reaction;
    };
    // An ellipsis character is appended unless the label already ends with one: "Reading…" stays
    // as it is, but three plain dots do not count, so "Thinking..." becomes "Thinking...…". The
    // unknown kind "pondering" falls back to working with the breathe reaction.
    const std::vector<Case> cases{
        {QStringLiteral("Searching the web"), QStringLiteral("searching"), QStringLiteral("Searching the web\u2026"),
         QuibbActivityKind::searching, QuibbAvatarReaction::scan},
        {QStringLiteral("Reading\u2026"), QStringLiteral("reading"), QStringLiteral("Reading\u2026"),
         QuibbActivityKind::reading, QuibbAvatarReaction::read},
        {QStringLiteral("Thinking..."), QStringLiteral("pondering"), QStringLiteral("Thinking...\u2026"),
         QuibbActivityKind::working, QuibbAvatarReaction::breathe},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        // The counter yields a1, a2 and a3, so each case is a new activity of the same turn and
        // the latest one determines what is shown.
        deliver(
            activity(QStringLiteral("a%1").arg(++n), QStringLiteral("t1"), c.label, QStringLiteral("running"), c.kind));
        const QuibbActivityState state = store.activityState();
        EXPECT_EQ(state.label, c.shown);
        EXPECT_EQ(state.kind, c.shownKind);
        EXPECT_EQ(state.reaction, c.reaction);
        EXPECT_TRUE(state.busy);
    }

    // An activity of another turn changes nothing shown.
    deliver(activity(QStringLiteral("b1"), QStringLiteral("t0"), QStringLiteral("Other"), QStringLiteral("running"),
                     QStringLiteral("calling")));
    EXPECT_EQ(store.activityState().label, QStringLiteral("Thinking...\u2026"));

    // A text with only empty parts keeps the typing indicator; real text hides it.
    auto reply = textMessage(QStringLiteral("r1"), QStringLiteral("assistant"), QString(), QStringLiteral("t1"),
                             QStringLiteral("in_progress"));
    deliver(messageEvent(reply, QStringLiteral("text_delta")));
    EXPECT_TRUE(store.showsTyping());
    // The message keeps its identifier r1, so this delta updates the reply already shown instead
    // of adding another.
    reply.content[0].text = QStringLiteral("Partial");
    deliver(messageEvent(reply, QStringLiteral("text_delta")));
    EXPECT_FALSE(store.showsTyping());

    // The final answer ends the work although the session still reports it running.
    deliver(messageEvent(finalAnswer(QStringLiteral("r2"), QStringLiteral("t1"))));
    EXPECT_FALSE(store.isWorking());
    EXPECT_FALSE(store.showsTyping());
    const QuibbActivityState idle = store.activityState();
    EXPECT_EQ(idle.lifecycle, QuibbActivityLifecycle::idle);
    EXPECT_EQ(idle.label, QString());
    EXPECT_EQ(idle.reaction, QuibbAvatarReaction::blink);
    EXPECT_FALSE(idle.busy);
}

// Walks from a broken connection to a recovered one and then to a failed session, checking which
// condition wins at each stage.
TEST_F(ConversationStorePresentationTest, ConnectionStatesComeBeforeTheTurn)
{
    deliver(typed(QStringLiteral("connection_error")));
    EXPECT_EQ(store.activityState().lifecycle, QuibbActivityLifecycle::reconnecting);
    EXPECT_EQ(store.activityState().label, QStringLiteral("Reconnecting\u2026"));
    EXPECT_FALSE(store.canEdit());

    // An uncertain delivery is being checked while the stream is down.
    store.restorePending(QStringLiteral("lost"), {}, QUuid::createUuid(), std::nullopt);
    EXPECT_TRUE(store.isCheckingDelivery());
    deliver(typed(QStringLiteral("ready")));
    settle([&] { return !access.reading(); });
    // The page does not contain the lost message, yet the check is over: isCheckingDelivery
    // describes the refresh in progress, not whether the message was found.
    lastPage()->resolve(makePage({}));
    ASSERT_TRUE(settle([&] { return !access.reading(); }));
    EXPECT_FALSE(store.isCheckingDelivery());

    deliver(sessionEvent(QStringLiteral("s1"), QStringLiteral("failed")));
    EXPECT_EQ(store.activityState().lifecycle, QuibbActivityLifecycle::failed);
    // The token matches, so the refusal comes from the failed session.
    EXPECT_FALSE(store.canStartVoice(QStringLiteral("tok")));
}

} // namespace
} // namespace tessary::test

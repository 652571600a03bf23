/*
 * Drives a ConversationStore through connecting, reconnecting, stopping, backgrounding, starting a
 * new chat and being destroyed, with a scripted client and a manual clock in place of network and
 * time. Calls to the store leave requests in the client's lists, and the test answers them by hand
 * in the order it needs. The store works asynchronously, so a test lets it settle after an answer
 * before checking the outcome. Request counts matter as much as state: a list that does not grow
 * shows that nothing was retried.
 */
#include "ConversationStoreTest.h"

using namespace std::chrono_literals;

namespace tessary::test {
namespace {

using Field = ConversationStore::Field;

// The lists after start show the order: no snapshot or stream is requested until the session
// lookup answers. Sending needs a ready stream and a loaded first page, so canSend stays false
// until that page resolves.
TEST_F(ConversationStoreTest, FirstStartLooksUpSessionThenSnapshotThenStreamAndReadyLoadsHistory)
{
    startTask(store.start(QStringLiteral("tok")));
    ASSERT_EQ(client->sessions.size(), 1u);
    EXPECT_TRUE(store.isLoadingInitial());
    EXPECT_TRUE(client->snapshots.empty());
    EXPECT_TRUE(client->streams.empty());

    client->sessions[0]->resolve(ConversationSession{QStringLiteral("s1"), {}});
    ASSERT_TRUE(settle([&] { return !client->streams.empty(); }));
    EXPECT_EQ(client->snapshots.size(), 1u);
    EXPECT_EQ(store.voiceSessionID(), QStringLiteral("s1"));
    EXPECT_EQ(access.subscribedSessionID(), QStringLiteral("s1"));
    EXPECT_FALSE(store.canSend());

    lastStream().push(typed(QStringLiteral("ready")));
    ASSERT_TRUE(settle([&] { return !client->pages.empty(); }));
    EXPECT_TRUE(store.isConnected());
    EXPECT_FALSE(client->pages[0]->after);
    auto first = makePage({textMessage(QStringLiteral("m1"), QStringLiteral("user"), QStringLiteral("hi"))});
    first.lastID = QStringLiteral("m1");
    first.hasMore = true;
    client->pages[0]->resolve(first);
    ASSERT_TRUE(settle([&] { return store.hasLoadedInitialHistory(); }));
    EXPECT_TRUE(store.canSend());
    EXPECT_FALSE(store.isLoadingInitial());
    EXPECT_TRUE(store.hasMoreBefore());
    ASSERT_EQ(store.messages().size(), 1u);

    // The same token again keeps the running stream and clears nothing.
    const auto generation = access.generation();
    startTask(store.start(QStringLiteral("tok")));
    settle();
    EXPECT_EQ(client->streams.size(), 1u);
    EXPECT_EQ(access.generation(), generation);
    EXPECT_EQ(store.messages().size(), 1u);
}

// Changing the token clears the messages and the loaded flag within start itself, before the new
// session lookup is answered, so the former chat is not shown in the meantime.
TEST_F(ConversationStoreTest, AnotherTokenClearsTheChatAndDropsTheOldStream)
{
    connect(makePage({textMessage(QStringLiteral("m1"), QStringLiteral("user"), QStringLiteral("hi"))}));
    ScriptedStream& old = lastStream();

    startTask(store.start(QStringLiteral("other")));
    EXPECT_TRUE(store.messages().empty());
    EXPECT_FALSE(store.hasLoadedInitialHistory());
    EXPECT_EQ(access.token(), QStringLiteral("other"));
    ASSERT_EQ(client->sessions.size(), 2u);
    EXPECT_EQ(client->sessions[1]->token, QStringLiteral("other"));

    old.push(messageEvent(textMessage(QStringLiteral("late"), QStringLiteral("user"), QStringLiteral("x"))));
    settle();
    EXPECT_TRUE(store.messages().empty());
    EXPECT_TRUE(old.isReleased());
}

TEST_F(ConversationStoreTest, ReconnectWaitsDoubleUpToFifteenSecondsAndReadyResetsThem)
{
    connect();
    auto backoffWaits = [&] {
        // Every opening starts a 2 s connect check before its reconnect wait; keep the waits only.
        std::vector<long> waits;
        // Openings and failures alternate, so even indices hold the connect checks and odd ones
        // the reconnect waits, in milliseconds. Sleeps of 2000, 1000, 2000, 2000, 2000, 4000 give
        // 1, 2, 4. An additional sleep in the store would shift this pairing.
        const auto& sleeps = clock.sleeps();
        for (std::size_t i = 1; i < sleeps.size(); i += 2)
            waits.push_back(static_cast<long>(sleeps[i].count() / 1000));
        return waits;
    };

    // Seven failures with no ready in between run past the cap: 1, 2, 4 and 8 double, 16 is cut to
    // 15, and the wait then stays there. Advancing by 15 s therefore ends the wait of whichever
    // attempt is running.
    for (int attempt = 0; attempt < 7; ++attempt) {
        const auto opened = client->streams.size();
        const auto requested = clock.sleeps().size();
        lastStream().fail(APIError::networkError(ErrorValue{}));
        ASSERT_TRUE(settle([&] { return clock.sleeps().size() == requested + 1; }));
        // The closed stream's connect check is gone; only the reconnect wait is left.
        EXPECT_EQ(clock.pendingSleepers(), 1);
        EXPECT_TRUE(access.interrupted());
        EXPECT_FALSE(store.isConnected());
        clock.advance(15s);
        ASSERT_TRUE(settle([&] { return client->streams.size() == opened + 1; }));
    }
    EXPECT_EQ(backoffWaits(), (std::vector<long>{1, 2, 4, 8, 15, 15, 15}));

    // A stream that came up once is retried after one second.
    lastStream().push(typed(QStringLiteral("ready")));
    settle();
    EXPECT_FALSE(access.interrupted());
    lastStream().end();
    // Seven waits came from the loop, so the eighth belongs to this end. It is back at 1 instead
    // of 15 because ready arrived in between.
    ASSERT_TRUE(settle([&] { return backoffWaits().size() == 8; }));
    EXPECT_EQ(backoffWaits().back(), 1);
}

// A connected stream that said nothing for two minutes and then ends timed out on its own silence:
// it opens again at once and the chat never shows itself reconnecting. A stream that ends soon after
// an event, or before it was ever ready, is a break and waits its turn.
TEST_F(ConversationStoreTest, AStreamThatEndsAfterAQuietSpellOpensAgainAtOnceWithoutReconnecting)
{
    connect();
    std::vector<Field> fields;
    // Recording the notifications catches an interrupted flag that is raised and quickly cleared
    // again, which reading the flag at the end would miss.
    QObject::connect(&store, &ConversationStore::changed, [&](Field f) { fields.push_back(f); });
    const auto opened = client->streams.size();
    clock.advance(101s);
    lastStream().end();
    ASSERT_TRUE(settle([&] { return client->streams.size() == opened + 1; }));
    EXPECT_FALSE(access.interrupted());
    EXPECT_TRUE(std::find(fields.begin(), fields.end(), Field::interrupted) == fields.end());
    EXPECT_TRUE(store.isConnected()) << "connected until the new stream says otherwise";

    // The reopened stream ends before it is ready: a break, after the reconnect wait.
    const auto requested = clock.sleeps().size();
    // This stream has had no ready of its own, so its end counts as a break even though
    // isConnected still reads true from the stream before it.
    lastStream().end();
    ASSERT_TRUE(settle([&] { return access.interrupted(); }));
    EXPECT_GT(clock.sleeps().size(), requested);
    clock.advance(15s);
    ASSERT_TRUE(settle([&] { return client->streams.size() == opened + 2; }));

    // Ready, an event a moment ago, then the end: a break as well.
    lastStream().push(typed(QStringLiteral("ready")));
    settle();
    EXPECT_FALSE(access.interrupted());
    // The silence is as long as in the quiet case above; the event that follows makes the
    // difference, and it has to be processed before the end arrives.
    clock.advance(101s);
    lastStream().push(typed(QStringLiteral("environment_state")));
    settle();
    lastStream().end();
    ASSERT_TRUE(settle([&] { return access.interrupted(); }));
}

TEST_F(ConversationStoreTest, UnauthorizedEndsTheStreamWithoutRetryUntilStartedAgain)
{
    connect();
    lastStream().fail(APIError::unauthorized());
    ASSERT_TRUE(settle([&] { return !access.hasStreamTask(); }));
    EXPECT_EQ(store.errorMessage(), QStringLiteral("Sign in again to connect to your assistant."));
    EXPECT_FALSE(store.isConnected());
    // 60 s is four times the longest reconnect wait, so a retry would have shown up as a second
    // stream.
    clock.advance(60s);
    settle();
    EXPECT_EQ(client->streams.size(), 1u);

    // With the stream task gone, the same token opens a new stream instead of being ignored.
    // Opening it does not clear the message yet.
    startTask(store.start(QStringLiteral("tok")));
    ASSERT_TRUE(settle([&] { return client->streams.size() == 2; }));
    EXPECT_EQ(store.errorMessage(), QStringLiteral("Sign in again to connect to your assistant."));
}

// A failed lookup leaves connectionRequested set although no stream task runs: wanting a
// connection and working on one are separate states.
TEST_F(ConversationStoreTest, FailedSessionLookupShowsErrorAndDoesNotRetry)
{
    startTask(store.start(QStringLiteral("tok")));
    client->sessions[0]->fail(APIError::httpError(500, QStringLiteral("boom")));
    settle();
    EXPECT_EQ(store.errorMessage(), QStringLiteral("Unable to connect to Quibb. Try again."));
    EXPECT_FALSE(store.isLoadingInitial());
    EXPECT_FALSE(access.hasStreamTask());
    EXPECT_TRUE(access.connectionRequested());
    clock.advance(60s);
    settle();
    EXPECT_EQ(client->sessions.size(), 1u);
    EXPECT_TRUE(client->streams.empty());
}

TEST_F(ConversationStoreTest, StopDropsEventsReleasesTheStreamAndTwiceAdvancesTheCountersTwice)
{
    connect();
    const auto streamGen = access.streamGeneration();
    const auto historyGen = access.historyGeneration();
    store.stop();
    EXPECT_FALSE(store.isConnected());
    EXPECT_FALSE(access.connectionRequested());
    lastStream().push(messageEvent(textMessage(QStringLiteral("late"), QStringLiteral("user"), QStringLiteral("x"))));
    settle();
    EXPECT_TRUE(store.messages().empty());
    EXPECT_TRUE(lastStream().isReleased());
    // The stopped stream's connect check leaves no wait behind.
    EXPECT_EQ(clock.pendingSleepers(), 0);

    // The second stop has no connection left to close but still advances both counters, hence a
    // difference of 2 from the values taken before the first stop. Loaded history survives both
    // calls.
    store.stop();
    EXPECT_EQ(access.streamGeneration(), streamGen + 2);
    EXPECT_EQ(access.historyGeneration(), historyGen + 2);
    EXPECT_TRUE(store.hasLoadedInitialHistory());
}

TEST_F(ConversationStoreTest, StopDuringBackoffEndsTheLoopWithoutReopening)
{
    connect();
    lastStream().end();
    ASSERT_TRUE(settle([&] { return access.interrupted(); }));
    // Wait until the loop is really asleep before calling stop; otherwise stop could land before
    // the wait begins and the test would cover another path.
    ASSERT_TRUE(settle([&] { return clock.pendingSleepers() == 1; }));
    store.stop();
    settle();
    // Neither the reconnect wait nor a connect check is left suspended.
    EXPECT_EQ(clock.pendingSleepers(), 0);
    clock.advance(60s);
    settle();
    EXPECT_EQ(client->streams.size(), 1u);
}

// History normally waits for ready; the connect check is the fallback that requests it after 2 s.
// Stopping at 1999 ms and then adding 1 ms pins that limit from both sides.
TEST_F(ConversationStoreTest, ConnectCheckLoadsHistoryOnceWhenReadyDoesNotCome)
{
    startTask(store.start(QStringLiteral("tok")));
    client->sessions[0]->resolve(ConversationSession{QStringLiteral("s1"), {}});
    ASSERT_TRUE(settle([&] { return !client->streams.empty(); }));
    clock.advance(1999ms);
    settle();
    EXPECT_TRUE(client->pages.empty());
    clock.advance(1ms);
    ASSERT_TRUE(settle([&] { return client->pages.size() == 1; }));
    client->pages[0]->resolve(makePage({}));
    settle();
    EXPECT_TRUE(store.hasLoadedInitialHistory());
    EXPECT_FALSE(store.canSend()); // no "ready" yet
}

// The lease is an identity, not a count: a second retain replaces the first. The background stop
// stays pending until the current lease is released, and that release carries it out.
TEST_F(ConversationStoreTest, BackgroundStopWaitsForTheVoiceLease)
{
    connect();
    const QUuid first = store.retainForVoiceActivity();
    const QUuid second = store.retainForVoiceActivity();
    store.stopForBackground();
    EXPECT_TRUE(store.isConnected());
    store.releaseVoiceActivity(first); // replaced lease: nothing
    EXPECT_TRUE(store.isConnected());
    store.releaseVoiceActivity(second);
    EXPECT_FALSE(store.isConnected());
    EXPECT_FALSE(access.connectionRequested());
}

TEST_F(ConversationStoreTest, ResumeBeforeReleaseCancelsThePendingBackgroundStop)
{
    connect();
    const QUuid lease = store.retainForVoiceActivity();
    store.stopForBackground();
    store.resumeFromBackground();
    store.releaseVoiceActivity(lease);
    EXPECT_TRUE(store.isConnected());
    EXPECT_TRUE(access.connectionRequested());
}

// Fixture for startNewChat, which is refused unless the session has failed; failSession takes a
// normal connection to that state. An ASSERT in this helper leaves the helper alone, so the
// calling test continues even if the message check fails.
class ConversationStoreNewChatTest : public ConversationStoreTest {
protected:
    void failSession()
    {
        connect();
        deliver(sessionEvent(QStringLiteral("s1"), QStringLiteral("failed")));
        ASSERT_EQ(store.errorMessage(), QStringLiteral("This chat couldn\u2019t reconnect."));
    }
};

TEST_F(ConversationStoreNewChatTest, RefusedWithoutAFailedSession)
{
    startTask(store.startNewChat());
    connect();
    startTask(store.startNewChat());
    settle();
    EXPECT_TRUE(client->resets.empty());
    EXPECT_FALSE(store.isResetting());
}

// The session in the reset answer, s2, is not adopted directly: session is empty afterwards and a
// second lookup goes out with the kept token. The reset task completes without waiting for that
// lookup, which stays unanswered here.
TEST_F(ConversationStoreNewChatTest, SuccessResetsAndStartsAgainWithTheSameToken)
{
    failSession();
    EXPECT_FALSE(access.hasStreamTask());
    EXPECT_FALSE(store.canStartVoice(QStringLiteral("tok")));
    auto done = startTask(store.startNewChat());
    ASSERT_EQ(client->resets.size(), 1u);
    EXPECT_EQ(client->resets[0]->sessionID, QStringLiteral("s1"));
    EXPECT_TRUE(store.isResetting());
    EXPECT_FALSE(store.canStartVoice(QStringLiteral("tok")));
    startTask(store.startNewChat()); // already resetting
    EXPECT_EQ(client->resets.size(), 1u);

    client->resets[0]->resolve(ConversationSession{QStringLiteral("s2"), {}});
    ASSERT_TRUE(settle([&] { return done.done(); }));
    EXPECT_FALSE(store.isResetting());
    EXPECT_FALSE(store.errorMessage());
    EXPECT_FALSE(store.session());
    EXPECT_EQ(access.token(), QStringLiteral("tok"));
    EXPECT_EQ(client->sessions.size(), 2u);
}

// A 409 is not shown as an error. The store reads history again and takes the session from the
// page, so isResetting holds until that page arrives. pages[0] came from connect, which makes the
// reload pages[1].
TEST_F(ConversationStoreNewChatTest, ConflictReloadsHistoryFromScratch)
{
    failSession();
    auto done = startTask(store.startNewChat());
    client->resets[0]->fail(APIError::httpError(409, QStringLiteral("conflict")));
    ASSERT_TRUE(settle([&] { return client->pages.size() == 2; }));
    EXPECT_TRUE(access.connectionRequested());
    EXPECT_TRUE(store.isResetting());
    client->pages[1]->resolve(makePage({}, QStringLiteral("s2")));
    ASSERT_TRUE(settle([&] { return done.done(); }));
    EXPECT_FALSE(store.isResetting());
    EXPECT_EQ(store.session()->id, QStringLiteral("s2"));
    EXPECT_FALSE(store.errorMessage());
}

TEST_F(ConversationStoreNewChatTest, OtherFailureShowsTheErrorAndAResetInBetweenDropsTheResult)
{
    failSession();
    auto done = startTask(store.startNewChat());
    client->resets[0]->fail(APIError::httpError(500, QStringLiteral("no")));
    ASSERT_TRUE(settle([&] { return done.done(); }));
    EXPECT_EQ(store.errorMessage(), QStringLiteral("Could not start a new chat. Try again."));
    EXPECT_FALSE(store.isResetting());

    auto again = startTask(store.startNewChat());
    // Taken before the reset, so the final comparison covers both the reset and the late answer. A
    // 409 would otherwise reload history; a page count still at 1 shows that the answer was
    // dropped.
    const auto revision = access.historyRevision();
    store.reset();
    client->resets[1]->fail(APIError::httpError(409, QStringLiteral("conflict")));
    ASSERT_TRUE(settle([&] { return again.done(); }));
    EXPECT_FALSE(store.isResetting());
    EXPECT_FALSE(store.errorMessage());
    EXPECT_EQ(client->pages.size(), 1u);
    EXPECT_EQ(access.historyRevision(), revision);
}

TEST_F(ConversationStoreTest, FieldsAnnounceOnlyChangesExceptTheAlwaysAnnouncedOnes)
{
    connect();
    notified.clear();
    store.resumeFromBackground(); // already false
    startTask(store.start(QStringLiteral("tok")));
    EXPECT_EQ(notifications(Field::backgroundStopPending), 0);
    EXPECT_EQ(notifications(Field::connectionRequested), 0);
    EXPECT_EQ(notifications(Field::token), 0);

    // A terminal event for the current turn sets turnResult; the same again still announces.
    deliver(turnEvent(QStringLiteral("agent.session.turn.created"), QStringLiteral("t1")));
    notified.clear();
    // The two events are identical. turnResult is announced for both, while finishedBrowserTurns
    // and reconnectTerminals change with the first and stay silent on the second.
    deliver(turnEvent(QStringLiteral("agent.session.turn.completed"), QStringLiteral("t1")));
    deliver(turnEvent(QStringLiteral("agent.session.turn.completed"), QStringLiteral("t1")));
    EXPECT_EQ(notifications(Field::turnResult), 2);
    EXPECT_EQ(notifications(Field::finishedBrowserTurns), 1);
    EXPECT_EQ(notifications(Field::reconnectTerminals), 1);
}

// Uses no fixture because the store has to be destroyed in the middle of the test. The clock is
// declared first and so outlives the store, and the shared client keeps requests and stream
// reachable afterwards.
TEST(ConversationStoreDestruction, WorkThatResumesAfterTheStoreIsGoneTouchesNothing)
{
    ManualClock clock;
    auto client = std::make_shared<ScriptedConversationClient>();
    auto store = std::make_unique<ConversationStore>(
        client, [](const QString&) {}, clock);
    startTask(store->start(QStringLiteral("tok")));
    client->sessions[0]->resolve(ConversationSession{QStringLiteral("s1"), {}});
    for (int i = 0; i < 20 && client->streams.empty(); ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(client->streams.size(), 1u);
    client->streams[0].stream->push(typed(QStringLiteral("ready")));
    for (int i = 0; i < 20 && client->pages.empty(); ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(client->pages.size(), 1u);

    // This is unique_ptr::reset, which destroys the store, not the store's own reset. The page and
    // the snapshot are still unanswered and the stream is open, so the answers below resume work
    // whose owner is gone.
    store.reset();
    client->pages[0]->resolve(makePage({}));
    client->snapshots[0]->resolve(std::nullopt);
    client->streams[0].stream->push(typed(QStringLiteral("ready")));
    // 30 s lies beyond both the 2 s check and the longest reconnect wait of 15 s, so a leftover
    // sleeper would wake here.
    clock.advance(std::chrono::seconds(30));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(client->streams[0].stream->isReleased());
}

} // namespace
} // namespace tessary::test

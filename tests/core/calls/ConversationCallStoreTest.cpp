/*
 * Runs ConversationCallStore against a scripted client and a manual clock, so that loading,
 * streaming, reconnecting and polling can be checked without a network or real waiting. A test
 * queues detail answers and streams, starts a run and compares the requests, the clock's sleeps
 * and the store's state with what it expects. Details and streams sit in separate queues, each
 * taken in the order it was filled; a request that finds its queue empty stays pending until the
 * test answers it. Tests that look at a run midway pump the Qt event loop themselves, while the
 * others let the run finish first.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/calls/ConversationCallStore.h"
#include "tests/core/calls/CallTestFailures.h"
#include "tests/core/calls/ScriptedPhoneCallClient.h"
#include "tests/support/RunTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using namespace std::chrono_literals;
using Field = ConversationCallStore::Field;

const QString kID = QStringLiteral("call_1");
const QString kToken = QStringLiteral("token-a");

// Started one minute before the 12:00 at which the tests' clocks begin, and without a completion
// time or recording, so a run goes on to open an event stream after loading it.
PhoneCallDetail liveCall(std::vector<PhoneCallTurn> transcript = {})
{
    PhoneCallDetail d;
    d.callID = kID;
    d.status = QStringLiteral("in_progress");
    d.startedAt = QStringLiteral("2026-01-01T11:59:00Z");
    d.transcript = std::move(transcript);
    return d;
}

// Finished, with a playable recording: nothing left to wait for.
PhoneCallDetail finishedCall(std::vector<PhoneCallTurn> transcript = {})
{
    PhoneCallDetail d = liveCall(std::move(transcript));
    d.status = QStringLiteral("completed");
    d.completedAt = QStringLiteral("2026-01-01T11:59:30Z");
    d.recordingURL = QStringLiteral("https://cdn.example.com/r.mp3");
    return d;
}

// Both arguments go into the JSON text as they are, without escaping, so they must not contain
// quotes or backslashes. The two-argument form of arg() replaces both places in one pass, so a
// "%1" inside the content would stay as text.
PhoneCallEvent turnEvent(const QString& role, const QString& content)
{
    return {QStringLiteral("turn"), QStringLiteral(R"({"role":"%1","content":"%2"})").arg(role, content).toUtf8()};
}

// The default data carries a status and an end time, enough to finish a live call. Passing other
// data allows an ending with missing or odd fields.
PhoneCallEvent endedEvent(const char* data = R"({"status":"completed","ended_at":"2026-01-01T12:00:00Z"})")
{
    return {QStringLiteral("ended"), data};
}

// The message is the same for every status, so tests that use this helper tell failures apart by
// the number alone: 401, 403 and 404 end a run, while 500 is treated as passing trouble.
APIError http(int status)
{
    return APIError::httpError(status, QStringLiteral("Call unavailable."));
}

// Pumps the event loop until the condition holds, because the store's runs go forward on this
// thread. The condition is tested before the deadline, so one that already holds returns true
// without handling any events.
template <typename Condition>
bool processUntil(Condition condition)
{
    // Five seconds of real time, independent of the ManualClock. A run that gets stuck therefore
    // fails the caller's ASSERT_TRUE instead of hanging the whole test program.
    QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Holds one store with its scripted client and clock, and records what the store announces, so
// tests can check passing states as well as the final one.
class ConversationCallStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lets the store's delays elapse without a test advancing the clock; the requested lengths
        // can still be read from clock.sleeps(). A test that needs to stop inside a delay turns
        // this off again.
        clock.setAutoAdvance(true);
        // The signal names the field but carries no value, so the handler reads the store at that
        // moment. A reconnecting state that is gone by the end of the run is still found in the
        // history.
        QObject::connect(&store, &ConversationCallStore::changed, [this](Field field) {
            if (field == Field::reconnecting)
                reconnectingHistory.push_back(store.reconnecting());
            if (field == Field::call)
                ++callAssignments;
        });
    }

    // Runs to the end; every answer must have been queued.
    void runToEnd(const QString& token = kToken) { runTask(store.run(kID, token)); }

    // The clock and client are declared before the store because its initializer uses them.
    // Members are destroyed in reverse order, so both also outlive it.
    ManualClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc())};
    std::shared_ptr<ScriptedPhoneCallClient> client = std::make_shared<ScriptedPhoneCallClient>();
    ConversationCallStore store{client, clock};
    // One entry for each announcement of the reconnecting field, in order. It stays empty if the
    // field was not announced at all, which is stricter than finding no true in it.
    std::vector<bool> reconnectingHistory;
    int callAssignments = 0;
};

// A stream repeats lines that the loaded detail already holds. Matching by content alone would
// lose a line that is really said again, so the test puts an equal line both inside the replay and
// after it.
TEST_F(ConversationCallStoreTest, ReplaysAreDroppedButRepeatedLinesAfterThemAreKept)
{
    const PhoneCallTurn hello{"agent", "Hello"};
    // Three lines are loaded and the stream sends five turns. The first three match the loaded
    // ones in order and are dropped, the last two are added, and the result is five lines rather
    // than eight.
    client->details.push_back(liveCall({hello, hello, {"user", "Hi"}}));
    client->streams.push_back(ScriptedPhoneCallClient::endingStream({
        turnEvent("agent", "Hello"),
        turnEvent("agent", "Hello"),
        turnEvent("user", "Hi"), // the replay
        turnEvent("agent", "Hello"), // said a third time
        turnEvent("user", "Bye"),
        endedEvent(),
    }));
    client->details.push_back(finishedCall()); // final refresh, fewer lines than shown
    runToEnd();

    ASSERT_TRUE(store.call());
    std::vector<QString> lines;
    for (const PhoneCallTurn& turn : store.call()->transcript)
        lines.push_back(turn.content);
    // The final refresh came with an empty transcript, yet all five lines are still here, while
    // its recording address was taken over. A refresh updates the call's fields without shortening
    // the transcript on show.
    EXPECT_EQ(lines, (std::vector<QString>{"Hello", "Hello", "Hi", "Hello", "Bye"}));
    EXPECT_EQ(store.call()->status, "completed");
    EXPECT_EQ(store.call()->recordingURL, QStringLiteral("https://cdn.example.com/r.mp3"));
    EXPECT_FALSE(store.arrivingTurn()); // "ended" clears it
    EXPECT_FALSE(store.failed());
    EXPECT_FALSE(store.reconnecting());
}

// A store showing a finished call with two lines and nothing left to follow.
struct Showing {
    Showing()
    {
        clock.setAutoAdvance(true);
        client->details.push_back(shown);
        // The call is finished and has a recording, so one detail answer completes the run and the
        // clock stays at 12:00:00. The signal is connected afterwards, which keeps the assignments
        // made while loading out of the count.
        runTask(store.run(kID, kToken));
        QObject::connect(&store, &ConversationCallStore::changed, [this](Field field) {
            if (field == Field::call)
                ++callAssignments;
        });
    }
    // Members are initialized in the order of their declaration and before the constructor body
    // runs, so this detail is ready when the body queues it. Tests also use it as the base for the
    // expected result.
    PhoneCallDetail shown = finishedCall({{"agent", "a"}, {"user", "b"}});
    ManualClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc())};
    std::shared_ptr<ScriptedPhoneCallClient> client = std::make_shared<ScriptedPhoneCallClient>();
    ConversationCallStore store{client, clock};
    int callAssignments = 0;
};

// Each case starts from the same finished call and describes the expected difference as a change
// to a copy of it. Comparing whole details also catches a field that changed when it should not
// have.
TEST(ConversationCallStoreApply, EventsChangeTheCallAsTheirNameSays)
{
    struct Case {
        const char* what;
        PhoneCallEvent event;
        std::function<void(PhoneCallDetail&)> expect;
    };
    // Fields of the wrong type are skipped one by one and do not make the event fail: a numeric
    // status, a duration given as the string "61" and a disposition of 7 all leave the old values.
    // A list is valid JSON without any usable fields, so "ended" still finishes the call, with the
    // clock's time replacing 11:59:30. Data of an unknown event is not even required to be JSON.
    const std::vector<Case> cases{
        {"connected with a status",
         {"connected", R"({"status":"ringing"})"},
         [](PhoneCallDetail& d) { d.status = QStringLiteral("ringing"); }},
        {"connected with a numeric status", {"connected", R"({"status":3})"}, [](PhoneCallDetail&) {}},
        {"connected as a list", {"connected", R"(["in_progress"])"}, [](PhoneCallDetail&) {}},
        {"ended with every field",
         {"ended",
          R"({"status":"failed","ended_at":"2026-01-01T11:59:59Z","duration_seconds":61,"disposition":"busy","failure_reason":"line busy","extra":1})"},
         [](PhoneCallDetail& d) {
             d.status = QStringLiteral("failed");
             d.completedAt = QStringLiteral("2026-01-01T11:59:59Z");
             d.durationSeconds = 61;
             d.disposition = QStringLiteral("busy");
             d.failureReason = QStringLiteral("line busy");
         }},
        {"ended without a time takes the current one",
         {"ended", R"({"duration_seconds":"61","disposition":7})"},
         [](PhoneCallDetail& d) { d.completedAt = QStringLiteral("2026-01-01T12:00:00Z"); }},
        {"ended as a list",
         {"ended", R"([1,2])"},
         [](PhoneCallDetail& d) { d.completedAt = QStringLiteral("2026-01-01T12:00:00Z"); }},
        {"an unknown name", {"progress", "not json"}, [](PhoneCallDetail&) {}},
    };
    for (const Case& c : cases) {
        // A fresh store for each case, so neither the changed call nor the assignment count
        // carries over to the next one.
        Showing showing;
        ASSERT_TRUE(showing.store.call());
        showing.store.apply(c.event);
        PhoneCallDetail expected = showing.shown;
        c.expect(expected);
        EXPECT_EQ(*showing.store.call(), expected) << c.what;
        // The count is 1 even where the expected call equals the old one, as for the unknown name:
        // listeners are told about the assignment, not about a difference.
        EXPECT_EQ(showing.callAssignments, 1) << c.what << ": every assignment is announced";
    }
}

// The same store goes through all the cases, so a change left behind by one failing event would
// also show up in those after it.
TEST(ConversationCallStoreApply, UnreadableDataAndErrorEventsFailWithoutChangingTheCall)
{
    Showing showing;
    ConversationCallStore& store = showing.store;
    // Starts matching against the shown lines "a" and "b" again. The turn "new" does not match the
    // first of them, so it is added as a third line and arrivingTurn() gives its index, 2. That
    // makes the index something a failing event could wrongly clear.
    store.beginReplay();
    store.apply(turnEvent("agent", "new"));
    ASSERT_EQ(store.arrivingTurn(), 2);
    const PhoneCallDetail before = *store.call();

    // A turn without its content, cut-off JSON and a bare number where fields are expected all
    // count as undecodable. The "error" event is different: its data is readable and even says
    // "completed", but the event fails as HTTP 503 and the status in it is not applied.
    const std::vector<std::pair<PhoneCallEvent, APIError::Kind>> cases{
        {{"turn", "not json"}, APIError::Kind::decodingError},
        {{"turn", R"({"role":"agent"})"}, APIError::Kind::decodingError},
        {{"connected", "{"}, APIError::Kind::decodingError},
        {{"ended", "42"}, APIError::Kind::decodingError},
        {{"error", R"({"status":"completed"})"}, APIError::Kind::httpError},
    };
    for (const auto& [event, kind] : cases) {
        try {
            store.apply(event);
            // Reached when apply() returns normally. ADD_FAILURE records the problem and lets the
            // loop go on, so the remaining cases are still checked.
            ADD_FAILURE() << event.name.toStdString() << " " << event.data.toStdString() << " was applied";
        } catch (const APIError& error) {
            EXPECT_EQ(error.kind(), kind);
            if (kind == APIError::Kind::httpError) {
                EXPECT_EQ(error, APIError::httpError(503, QStringLiteral("Call updates unavailable.")));
            }
        }
        EXPECT_EQ(*store.call(), before);
        EXPECT_EQ(store.arrivingTurn(), 2);
    }
}

// With no call loaded, the event is passed over before its data matters: the same kinds of event
// that throw when a call is shown return quietly here. An exception would fail the test by itself.
TEST_F(ConversationCallStoreTest, EventsWithoutACallChangeNothing)
{
    store.apply({"turn", "not json at all"});
    store.apply({"error", ""});
    EXPECT_FALSE(store.call());
    EXPECT_EQ(callAssignments, 0);
}

TEST_F(ConversationCallStoreTest, BrokenStreamsAreReopenedWithAGrowingDelay)
{
    // One detail for the first load, then a failing stream and a detail for each of six rounds.
    // The seventh stream fails as well and is followed by a failing detail, and the eighth ends
    // the call, which leads to the final refresh. That makes nine details and eight streams.
    client->details.push_back(liveCall());
    for (int i = 0; i < 6; ++i) {
        client->streams.push_back(ScriptedPhoneCallClient::failingStream(offline()));
        client->details.push_back(liveCall());
    }
    // The detail request after a failed stream fails too: still only a reconnect.
    client->streams.push_back(
        ScriptedPhoneCallClient::failingStream(APIError::httpError(502, QStringLiteral("Call updates unavailable."))));
    client->details.push_back(failing<PhoneCallDetail>(http(500)));
    client->streams.push_back(ScriptedPhoneCallClient::endingStream({endedEvent()}));
    client->details.push_back(finishedCall());
    runToEnd();

    // The delay doubles from 1 s and stops at 10 s, where doubling 8 s would give 16 s. The
    // successful detail requests between the failures do not set it back to 1 s.
    EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{1s, 2s, 4s, 8s, 10s, 10s, 10s}));
    const QStringList expected{"detail", "events", "detail", "events", "detail", "events", "detail", "events", "detail",
                               "events", "detail", "events", "detail", "events", "detail", "events", "detail"};
    EXPECT_EQ(client->kinds(), expected);
    EXPECT_EQ(store.call()->status, "completed");
    EXPECT_FALSE(store.failed());
    // Seven streams failed and seven times true was announced. The failing detail after the last
    // of them adds no further announcement, since the store was already reconnecting.
    EXPECT_FALSE(store.reconnecting());
    // Each failure showed reconnecting until the next stream opened.
    EXPECT_EQ(std::count(reconnectingHistory.begin(), reconnectingHistory.end(), true), 7);
    for (const ScriptedPhoneCallClient::Request& request : client->requests) {
        EXPECT_EQ(request.id, kID);
        EXPECT_EQ(request.token, kToken);
    }
}

// A stream that closes without an "ended" event leaves the call live, so the store opens another
// one. It waits 1 s first, which keeps a server that closes streams at once from being asked
// without pause.
TEST_F(ConversationCallStoreTest, AStreamThatEndsIsReopenedWithoutShowingReconnecting)
{
    client->details.push_back(liveCall());
    client->streams.push_back(ScriptedPhoneCallClient::endingStream({turnEvent("agent", "a")}));
    client->details.push_back(liveCall());
    client->streams.push_back(ScriptedPhoneCallClient::endingStream({turnEvent("agent", "a"), endedEvent()}));
    client->details.push_back(finishedCall());
    runToEnd();

    EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{1s}));
    // Empty means that the field was not announced in either direction, so a listener sees no
    // flicker between the two streams.
    EXPECT_TRUE(reconnectingHistory.empty());
    // The refreshed detail had no lines yet; the streamed line stays, and its replay is dropped.
    ASSERT_EQ(store.call()->transcript.size(), 1u);
}

// A call that is already finished on the first load needs neither a stream nor a second detail:
// the answer just received is the final state. Its recording is present too, so there is no
// polling either.
TEST_F(ConversationCallStoreTest, OnlyACallThatWasLiveGetsAFinalRefresh)
{
    client->details.push_back(finishedCall());
    runToEnd();
    EXPECT_EQ(client->kinds(), QStringList{"detail"});
    EXPECT_TRUE(clock.sleeps().empty());
}

// Statuses 401, 403 and 404 mean the call may no longer be shown, so the run ends, clears it and
// reports failure, whatever step it had reached. The cases cover the first load, the opening of
// the stream, the refresh after a break, the final refresh and the wait for a recording.
TEST_F(ConversationCallStoreTest, TerminalFailuresClearTheCallWhereverTheyHappen)
{
    struct Case {
        const char* what;
        std::function<void(ScriptedPhoneCallClient&)> script;
        // The requests expected in order. Nothing may follow the one that failed, which shows that
        // the run stopped instead of trying again.
        QStringList requests;
    };
    const std::vector<Case> cases{
        {"404 on the first load",
         [](auto& c) { c.details.push_back(failing<PhoneCallDetail>(http(404))); },
         {"detail"}},
        {"401 when the stream opens",
         [](auto& c) {
             c.details.push_back(liveCall());
             c.streams.push_back(failing<std::shared_ptr<ScriptedCallStream>>(APIError::unauthorized()));
         },
         {"detail", "events"}},
        {"403 on the refresh after a broken stream",
         [](auto& c) {
             c.details.push_back(liveCall());
             c.streams.push_back(ScriptedPhoneCallClient::failingStream(offline()));
             c.details.push_back(failing<PhoneCallDetail>(http(403)));
         },
         {"detail", "events", "detail"}},
        {"404 on the final refresh",
         [](auto& c) {
             c.details.push_back(liveCall());
             c.streams.push_back(ScriptedPhoneCallClient::endingStream({endedEvent()}));
             c.details.push_back(failing<PhoneCallDetail>(http(404)));
         },
         {"detail", "events", "detail"}},
        {"401 while waiting for the recording",
         [](auto& c) {
             // Finished but without a recording, so the store asks for the detail again without
             // opening a stream. An offline error during this wait is ignored, while a 401 ends it
             // and removes the call.
             PhoneCallDetail waiting = finishedCall();
             waiting.recordingURL.reset();
             c.details.push_back(waiting);
             c.details.push_back(failing<PhoneCallDetail>(APIError::unauthorized()));
         },
         {"detail", "detail"}},
    };
    for (const Case& c : cases) {
        ManualClock caseClock{QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc())};
        caseClock.setAutoAdvance(true);
        auto caseClient = std::make_shared<ScriptedPhoneCallClient>();
        ConversationCallStore caseStore(caseClient, caseClock);
        c.script(*caseClient);
        runTask(caseStore.run(kID, kToken));
        EXPECT_FALSE(caseStore.call()) << c.what;
        EXPECT_TRUE(caseStore.failed()) << c.what;
        EXPECT_EQ(caseClient->kinds(), c.requests) << c.what;
    }
}

// A status of 500 is not terminal, so the outcome depends on what is already on show. With nothing
// there the run fails; with a live call it keeps the call and goes on to the stream.
TEST_F(ConversationCallStoreTest, AnOrdinaryFirstFailureFailsOnlyWithoutALiveCall)
{
    client->details.push_back(failing<PhoneCallDetail>(http(500)));
    runToEnd();
    EXPECT_TRUE(store.failed());
    EXPECT_FALSE(store.call());

    // A live call already shown is followed anyway.
    const CancellationToken first;
    // No stream is queued, so the run stops at its open request, which appears in pendingStreams.
    // Cancelling it there leaves a live call in the store for the next run.
    client->details.push_back(liveCall({{"agent", "a"}}));
    auto running = store.run(kID, kToken, first);
    ASSERT_TRUE(processUntil([&] { return !client->pendingStreams.empty(); }));
    first.cancel();
    ASSERT_TRUE(processUntil([&] { return running.isReady(); }));
    ASSERT_TRUE(store.call());

    client->details.push_back(failing<PhoneCallDetail>(http(500)));
    auto again = store.run(kID, kToken);
    // Read directly after run() returns and before any events are processed, so this state is set
    // while the run is being started.
    EXPECT_TRUE(store.reconnecting()); // a live call shown again reads as reconnecting
    EXPECT_FALSE(store.failed());
    // The cancelled first request is still in the list, so the second run's request brings it to
    // two entries and is the one at the back.
    ASSERT_TRUE(processUntil([&] { return client->pendingStreams.size() == 2; }));
    EXPECT_EQ(store.call()->transcript.size(), 1u);
    client->pendingStreams.back()->answer(ScriptedPhoneCallClient::endingStream({endedEvent()}));
    client->details.push_back(finishedCall());
    runTask(std::move(again));
    EXPECT_FALSE(store.failed());
    EXPECT_EQ(store.call()->status, "completed");
}

TEST_F(ConversationCallStoreTest, ARecordingBeingPreparedIsPolledUntilItArrives)
{
    // The status is final but the recording is missing, so the store polls the detail every 15 s.
    // A failed poll uses up its turn and does not end the wait.
    PhoneCallDetail waiting = finishedCall();
    waiting.recordingURL.reset();
    waiting.completedAt = QStringLiteral("2026-01-01T11:59:30Z"); // 30 s ago
    client->details.push_back(waiting);
    client->details.push_back(waiting);
    client->details.push_back(failing<PhoneCallDetail>(offline())); // ignored, the wait goes on
    client->details.push_back(finishedCall());
    runToEnd();
    EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{15s, 15s, 15s}));
    EXPECT_EQ(client->kinds(), (QStringList{"detail", "detail", "detail", "detail"}));
    EXPECT_TRUE(store.call()->audioURL());

    // Without a recording, polling stops ten minutes after completion.
    client->requests.clear();
    // A separate clock, because the first part has moved the fixture's clock on by 45 s and the
    // limit is counted from the completion time.
    ManualClock later{QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc())};
    later.setAutoAdvance(true);
    auto polled = std::make_shared<ScriptedPhoneCallClient>();
    ConversationCallStore patient(polled, later);
    // More answers than the store should ask for, so that its own time limit ends the polling and
    // not an empty queue.
    for (int i = 0; i < 60; ++i)
        polled->details.push_back(waiting);
    runTask(patient.run(kID, kToken));
    // Polls at 45 s, 60 s … 585 s after completion; none at 600 s.
    EXPECT_EQ(polled->requests.size(), 1u + 37u);
    // The clock stands 600 s after 11:59:30, so the last 15 s wait did run to its end. The limit
    // is checked after the wait, and no request follows it.
    EXPECT_EQ(later.now(), QDateTime(QDate(2026, 1, 1), QTime(12, 9, 30), QTimeZone::utc()));
}

// What is on show belongs to a pair of call and token. A run with the same pair may keep it while
// loading, but another token could stand for someone else, so the call has to go before the first
// answer arrives.
TEST_F(ConversationCallStoreTest, AnotherTokenNeverShowsThePreviousAccountsCall)
{
    client->details.push_back(finishedCall());
    runToEnd();
    ASSERT_TRUE(store.call());

    // Same call, same token: kept while loading.
    auto same = store.run(kID, kToken);
    EXPECT_TRUE(store.call());
    // No detail was queued for this run, so its request is pending and the state during loading
    // can be checked before the answer is given.
    client->pendingDetails.back()->answer(finishedCall());
    runTask(std::move(same));

    auto other = store.run(kID, QStringLiteral("token-b"));
    EXPECT_FALSE(store.call()); // cleared before loading
    // An ordinary failure would leave a live call on show under the same token. Here nothing is
    // left to fall back on, so the run fails.
    client->pendingDetails.back()->answer(failing<PhoneCallDetail>(http(500)));
    runTask(std::move(other));
    EXPECT_FALSE(store.call());
    EXPECT_TRUE(store.failed());
    EXPECT_EQ(client->requests.back().token, "token-b");
}

// Starting a second run replaces the first, and cancelling alone is not enough protection because
// an answer may already be on its way. The late answer must be recognized as belonging to the
// replaced run.
TEST_F(ConversationCallStoreTest, ALaterRunDropsWhatAnEarlierRunReceivesLate)
{
    client->honorCancel = false; // the earlier request completes anyway
    auto first = store.run(kID, kToken);
    ASSERT_EQ(client->pendingDetails.size(), 1u);
    auto second = store.run(QStringLiteral("call_2"), kToken);
    ASSERT_EQ(client->pendingDetails.size(), 2u);

    PhoneCallDetail stale = finishedCall();
    // The stale answer arrives while the second run is still waiting. The first run finishes, and
    // the empty store shows that its detail was discarded.
    client->pendingDetails[0]->answer(stale);
    ASSERT_TRUE(processUntil([&] { return first.isReady(); }));
    EXPECT_FALSE(store.call());

    PhoneCallDetail wanted = finishedCall();
    wanted.callID = QStringLiteral("call_2");
    client->pendingDetails[1]->answer(wanted);
    runTask(std::move(second));
    ASSERT_TRUE(store.call());
    EXPECT_EQ(store.call()->callID, "call_2");
}

TEST_F(ConversationCallStoreTest, CancellingStopsAtTheNextWaitAndLeavesTheStateAsItIs)
{
    // With automatic advancing off, the 1 s delay after the broken stream stays pending, which
    // gives the test a fixed point at which to cancel.
    clock.setAutoAdvance(false);
    const CancellationToken cancel;
    client->details.push_back(liveCall());
    client->streams.push_back(ScriptedPhoneCallClient::failingStream(offline()));
    auto running = store.run(kID, kToken, cancel);
    ASSERT_TRUE(processUntil([&] { return clock.pendingSleepers() == 1; }));
    EXPECT_TRUE(store.reconnecting());

    cancel.cancel();
    ASSERT_TRUE(processUntil([&] { return running.isReady(); }));
    // Cancelling is neither a failure nor a reset: the call and the reconnecting state stay as
    // they were at that moment, ready for a later run to continue from.
    EXPECT_TRUE(store.reconnecting());
    EXPECT_FALSE(store.failed());
    EXPECT_TRUE(store.call());
    // The cancelled wait is gone from the clock, not left to finish later.
    EXPECT_EQ(clock.pendingSleepers(), 0);
    // Far more than the 1 s that was being waited for. If the run were still alive, it would now
    // request the detail again and a third entry would appear.
    clock.advance(10s);
    QCoreApplication::processEvents();
    EXPECT_EQ(client->kinds(), (QStringList{"detail", "events"}));
}

// The store is destroyed while its run is suspended on an open stream. The run still has to
// finish, so that whoever holds its future is not left waiting, and it must not touch the store
// again.
TEST_F(ConversationCallStoreTest, DestroyingTheStoreClosesTheOpenStream)
{
    std::shared_ptr<ScriptedCallStream> stream = std::make_shared<ScriptedCallStream>();
    client->details.push_back(liveCall());
    client->streams.push_back(stream);
    auto owned = std::make_unique<ConversationCallStore>(client, clock);
    auto running = owned->run(kID, kToken);
    // Two requests mean that the detail was loaded and the stream asked for. The pushed turn below
    // then proves that the stream is really being read before the store goes away.
    ASSERT_TRUE(processUntil([&] { return owned->call() && !owned->reconnecting() && client->requests.size() == 2; }));
    stream->push(turnEvent("agent", "a"));
    ASSERT_TRUE(processUntil([&] { return owned->call()->transcript.size() == 1; }));

    owned.reset();
    ASSERT_TRUE(processUntil([&] { return running.isReady(); }));
    EXPECT_TRUE(stream->closed());
    EXPECT_EQ(client->requests.size(), 2u);
}

} // namespace
} // namespace tessary::test

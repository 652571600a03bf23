#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/PhoneCallModule.h"
#include "Tessary/api/PhoneCallAPI.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/calls/ConversationCallStore.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/app/api/RawHttpServer.h"

#include <QJsonArray>

namespace tessary::test {
namespace {

using namespace std::chrono_literals;
using Field = ConversationCallStore::Field;

// Builds the JSON by joining text, so the lines must not contain quotes or backslashes. `extra`
// goes in after the transcript and has to start with its own comma.
QByteArray detailJson(const char* status, const QStringList& lines, const char* extra = "")
{
    QByteArray transcript;
    for (const QString& line : lines)
        transcript +=
            (transcript.isEmpty() ? "" : ",") + QByteArray(R"({"role":"agent","content":")") + line.toUtf8() + "\"}";
    return QByteArray(R"({"call_id":"c1","status":")") + status + R"(","transcript":[)" + transcript + "]" + extra
           + "}";
}

// The second line end is the blank line that completes the event; passing CRLF gives the same
// event in the other line format.
QByteArray turn(const char* content, const char* lineEnd = "\n")
{
    return QByteArray("event: turn") + lineEnd + R"(data: {"role":"agent","content":")" + content + "\"}" + lineEnd
           + lineEnd;
}

// The store must hold a call, as call() is dereferenced without a check.
std::vector<QString> contents(const ConversationCallStore& store)
{
    std::vector<QString> out;
    for (const PhoneCallTurn& t : store.call()->transcript)
        out.push_back(t.content);
    return out;
}

// The store over the real client and a server that misbehaves in every way it can.
class PhoneCallStoreRaw : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without this the store's first wait between attempts would not end, since nothing here
        // moves the clock by hand.
        clock.setAutoAdvance(true);
        // Records the flag at each change, so a test sees the order of transitions and not just
        // the final state.
        QObject::connect(&store, &ConversationCallStore::changed, [this](Field field) {
            if (field == Field::reconnecting)
                reconnecting.push_back(store.reconnecting());
        });
    }
    // The order matters: the transport needs the server's address, the client needs the transport,
    // and the store needs both client and clock.
    RawHttpServer raw;
    APIClient transport{raw.url()};
    std::shared_ptr<PhoneCallAPI> client = std::make_shared<PhoneCallAPI>(transport);
    ManualClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc())};
    ConversationCallStore store{client, clock};
    std::vector<bool> reconnecting;
};

TEST_F(PhoneCallStoreRaw, FollowsALiveCallThroughRefusalsCutsAndOversizedLines)
{
    using R = RawHttpServer;
    const QByteArray elsewhere = "Location: " + raw.url().toString().toUtf8() + "/elsewhere";
    // Answers are used up in this order, detail and stream by turns. Four streams fail and the
    // fifth ends the call, after which the store fetches the details once more.
    raw.answers = {
        R::whole(200, detailJson("in_progress", {"A"})),
        R::whole(204), // no stream
        R::whole(200, detailJson("in_progress", {"A"})),
        R::whole(302, {}, {elsewhere}), // a redirect, not followed
        R::whole(200, detailJson("in_progress", {"A"})),
        R::chunked(200, {turn("A", "\r\n"), turn("B", "\r\n"), "event: turn\r\ndata: {\"role\":\"ag"}, false, 5), // cut
        R::whole(500), // the refresh fails too
        R::chunked(200, {turn("A"), turn("B"), turn("C"), ":" + QByteArray(300000, 'x') + "\n"}, true, 5), // oversized
        R::whole(200, detailJson("in_progress", {"A", "B"})),
        R::chunked(200,
                   {turn("A"), turn("B"), turn("C"), turn("D"),
                    "event: ended\ndata: {\"status\":\"completed\",\"ended_at\":\"2026-01-01T12:00:30Z\"}\n\n"},
                   true, 5),
        R::whole(200, detailJson(
                          "completed", {"A", "B"},
                          R"(,"completed_at":"2026-01-01T12:00:30Z","recording_url":"https://cdn.example.com/r.mp3")")),
    };
    runTask(store.run(QStringLiteral("c1"), QStringLiteral("tok")));

    EXPECT_FALSE(store.failed());
    EXPECT_FALSE(store.reconnecting());
    ASSERT_TRUE(store.call());
    // The later details hold just A and B, so a refresh must not remove C and D, which came from
    // streams; the replayed lines must not appear twice either.
    EXPECT_EQ(contents(store), (std::vector<QString>{"A", "B", "C", "D"}));
    EXPECT_EQ(store.call()->status, "completed");
    // The recording's address is in the final detail answer alone, so this proves that it was
    // applied.
    EXPECT_TRUE(store.call()->audioURL());
    // One wait per failed stream, doubling from 1 s. The failed refresh adds no wait, and the
    // turns received before the cut don't reset the delay.
    EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{1s, 2s, 4s, 8s}));
    // Three pairs for four failures: the 204 and the 302 open no stream between them and share one
    // pair, while the cut and the oversized stream have one each.
    EXPECT_EQ(reconnecting, (std::vector<bool>{true, false, true, false, true, false}));

    std::vector<QByteArray> targets;
    for (const auto& request : raw.received)
        targets.push_back(request.target);
    const std::vector<QByteArray> expected{"/phone-calls/c1",        "/phone-calls/c1/stream", "/phone-calls/c1",
                                           "/phone-calls/c1/stream", "/phone-calls/c1",        "/phone-calls/c1/stream",
                                           "/phone-calls/c1",        "/phone-calls/c1/stream", "/phone-calls/c1",
                                           "/phone-calls/c1/stream", "/phone-calls/c1"};
    EXPECT_EQ(targets, expected);
    EXPECT_TRUE(raw.answers.empty());
}

TEST_F(PhoneCallStoreRaw, ALostSessionOrAMissingCallClearsWhatIsShown)
{
    int invalidations = 0;
    transport.setUserSessionInvalidationHandler([&invalidations](QString) -> QCoro::Task<> {
        ++invalidations;
        co_return;
    });
    // The call is loaded first, so the refused stream has something to clear.
    raw.answers = {
        RawHttpServer::whole(200, detailJson("in_progress", {"A"})),
        RawHttpServer::whole(401, {}, {"X-Tessary-Session-Invalid: true"}),
    };
    runTask(store.run(QStringLiteral("c1"), QStringLiteral("tok")));
    EXPECT_FALSE(store.call());
    EXPECT_TRUE(store.failed());
    EXPECT_EQ(invalidations, 1);

    // The same store is run again; this time the details themselves are missing, so no stream is
    // requested.
    raw.answers = {RawHttpServer::whole(404)};
    runTask(store.run(QStringLiteral("c1"), QStringLiteral("tok")));
    EXPECT_FALSE(store.call());
    EXPECT_TRUE(store.failed());
    // Two requests in the first run and one in the second: neither a 401 nor a 404 is retried.
    EXPECT_EQ(raw.received.size(), 3u);
}

class PhoneCallStoreStandIn : public APIClientFixture { };

TEST_F(PhoneCallStoreStandIn, ShowsEveryLineOnceAcrossAReconnectUntilTheCallEnds)
{
    const QString token = server->accounts().signIn(QStringLiteral("+15550142"));
    auto& calls = server->module<standin::PhoneCallModule>();
    calls.addCall(*server->accounts().userForToken(token),
                  QJsonObject{{"call_id", "c1"},
                              {"status", "in_progress"},
                              {"transcript", QJsonArray{QJsonObject{{"role", "agent"}, {"content", "Hello"}}}}});
    ManualClock clock{QDateTime::currentDateTimeUtc()};
    clock.setAutoAdvance(true);
    ConversationCallStore store(std::make_shared<PhoneCallAPI>(*client), clock);
    // Remembers that reconnecting was reported, because the flag may turn on and off again between
    // two checks by the test.
    bool reconnected = false;
    QObject::connect(&store, &ConversationCallStore::changed, [&](Field field) {
        if (field == Field::reconnecting && store.reconnecting())
            reconnected = true;
    });
    auto running = store.run(QStringLiteral("c1"), token);

    // The turn is added once the stream is open, so that it arrives live and not with the first
    // fetch.
    ASSERT_TRUE(processEventsUntil([&] { return calls.openStreamCount() == 1; }));
    calls.addTurn(QStringLiteral("c1"), QStringLiteral("user"), QStringLiteral("Hi"));
    ASSERT_TRUE(processEventsUntil([&] { return store.call() && store.call()->transcript.size() == 2; }));
    // A zero-based index into the transcript: "Hi" follows "Hello" at 0.
    EXPECT_EQ(store.arrivingTurn(), 1);

    // The connection is lost; the store reopens the stream and the replay adds nothing.
    calls.dropStreams(QStringLiteral("c1"));
    // The open stream count could still be 1 from before the drop, so the test also requires that
    // a reconnect was seen and is over.
    ASSERT_TRUE(
        processEventsUntil([&] { return reconnected && !store.reconnecting() && calls.openStreamCount() == 1; }));
    calls.addTurn(QStringLiteral("c1"), QStringLiteral("agent"), QStringLiteral("Bye"));
    // Three lines exactly; a replay that added "Hello" and "Hi" again would have gone past this.
    ASSERT_TRUE(processEventsUntil([&] { return store.call()->transcript.size() == 3; }));
    EXPECT_EQ(store.arrivingTurn(), 2);

    // Set before the call ends, so the details fetched after the end already include it.
    calls.setRecording(QStringLiteral("c1"), QStringLiteral("https://cdn.example.com/r.mp3"));
    calls.endCall(QStringLiteral("c1"), QStringLiteral("completed"), 12);
    runTask(std::move(running));
    EXPECT_EQ(contents(store), (std::vector<QString>{"Hello", "Hi", "Bye"}));
    EXPECT_EQ(store.call()->status, "completed");
    EXPECT_EQ(store.call()->durationSeconds, 12.0);
    EXPECT_TRUE(store.call()->audioURL());
    EXPECT_FALSE(store.failed());
    // One lost connection costs a single first-step wait.
    EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{1s}));
}

} // namespace
} // namespace tessary::test

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/PhoneCallModule.h"
#include "tests/support/Http.h"
#include "tests/support/StandInFixture.h"

#include <QJsonArray>
#include <QTimer>

namespace tessary::test {
namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

class PhoneCallRoutes : public StandInFixture {
protected:
    void SetUp() override
    {
        // Must run first, because the next lines already use the server.
        StandInFixture::SetUp();
        token = server->accounts().signIn(QStringLiteral("+15550177"));
        // The call starts in progress with a single turn. Later checks build on both: one more
        // turn makes a transcript of 2, and a stream on it stays open until something ends or cuts
        // it.
        calls().addCall(*server->accounts().userForToken(token),
                        QJsonObject{{"call_id", "c1"},
                                    {"status", "in_progress"},
                                    {"transcript", QJsonArray{QJsonObject{{"role", "agent"}, {"content", "Hello"}}}}});
    }
    standin::PhoneCallModule& calls() { return server->module<standin::PhoneCallModule>(); }
    Headers cookie(const QString& session) const
    {
        return {qMakePair(QByteArray("Cookie"), "tessary_web_session=" + session.toUtf8())};
    }
    // A null token is accepted next to a valid cookie, while a string in the same field gives 400,
    // as the table in the first test shows.
    static constexpr const char* body = R"({"token":null})";
    QString token;
};

TEST_F(PhoneCallRoutes, OnlyTheOwnersSessionCookieOpensACall)
{
    const QString other = server->accounts().signIn(QStringLiteral("+15550188"));
    const Headers bearer{qMakePair(QByteArray("Authorization"), "Bearer " + token.toUtf8())};
    struct Case {
        const char* what;
        const char* path;
        QByteArray body;
        Headers headers;
        int status;
        // Expected header value, empty except for a session the server doesn't know. A request
        // without a cookie also gets 401, but without this mark.
        QByteArray sessionInvalid;
    };
    // Someone else's call answers 404, just like a call that doesn't exist, so the reply doesn't
    // reveal that c1 is there. Both stream rows are refused, which matters because nothing in this
    // test would end an accepted stream on c1.
    const std::vector<Case> cases{
        {"owner", "/phone-calls/c1", body, cookie(token), 200, ""},
        {"no cookie", "/phone-calls/c1", body, {}, 401, ""},
        {"a bearer token is not enough", "/phone-calls/c1", body, bearer, 401, ""},
        {"unknown session", "/phone-calls/c1", body, cookie("gone"), 401, "true"},
        {"token in the body", "/phone-calls/c1", R"({"token":"x"})", cookie(token), 400, ""},
        {"another account", "/phone-calls/c1", body, cookie(other), 404, ""},
        {"unknown call", "/phone-calls/c2", body, cookie(token), 404, ""},
        {"stream of another account", "/phone-calls/c1/stream", body, cookie(other), 404, ""},
        {"stream without a session", "/phone-calls/c1/stream", body, {}, 401, ""},
    };
    for (const Case& c : cases) {
        const HttpResult result = http("POST", url(c.path), c.body, c.headers);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.header("X-Tessary-Session-Invalid"), c.sessionInvalid) << c.what;
    }
    const HttpResult owner = http("POST", url("/phone-calls/c1"), body, cookie(token));
    EXPECT_EQ(owner.json().value("call_id").toString(), "c1");
    EXPECT_EQ(owner.json().value("transcript").toArray().size(), 1);
}

TEST_F(PhoneCallRoutes, AStreamReplaysTheTranscriptThenCarriesTheCallToItsEnd)
{
    // The call goes on once the stream is open, however long the request takes to arrive.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, server.get(), [this, &poll] {
        if (calls().openStreamCount() != 1)
            return;
        // Stopped before the call changes, so the turn is added and the call ended just once.
        poll.stop();
        calls().addTurn(QStringLiteral("c1"), QStringLiteral("user"), QStringLiteral("Hi"));
        // Comes after the new turn because ending the call closes the stream, and with it the
        // waiting request.
        calls().endCall(QStringLiteral("c1"), QStringLiteral("completed"), 7);
    });
    poll.start();
    const HttpResult live = http("POST", url("/phone-calls/c1/stream"), body, cookie(token));
    EXPECT_EQ(live.status, 200);
    EXPECT_EQ(live.header("Content-Type"), "text/event-stream");
    const QList<QByteArray> events = live.body.split('\n');
    QList<QByteArray> names;
    for (const QByteArray& line : events)
        if (line.startsWith("event: "))
            names.append(line.mid(7));
    // The first turn is the replayed "Hello" from SetUp, the second the "Hi" added while the
    // stream was open.
    EXPECT_EQ(names, (QList<QByteArray>{"connected", "turn", "turn", "ended"}));
    EXPECT_TRUE(live.body.contains(R"("content":"Hi")"));
    EXPECT_TRUE(live.body.contains(R"("duration_seconds":7)"));
    EXPECT_EQ(calls().openStreamCount(), 0);

    // The call is over: a new stream replays it and ends at once.
    const HttpResult again = http("POST", url("/phone-calls/c1/stream"), body, cookie(token));
    // Nothing is polling any more, so this request returns only because the stream of a finished
    // call closes by itself. The two turns are "Hello" and "Hi".
    EXPECT_EQ(again.body.count("event: turn"), 2);
    // A blank line terminates an event, so the last one arrived whole.
    EXPECT_TRUE(again.body.endsWith("\n\n"));
    EXPECT_TRUE(again.body.contains(R"("ended_at")"));
    EXPECT_TRUE(again.body.contains(R"("duration_seconds":7)"));
    const QJsonObject detail = *calls().call(QStringLiteral("c1"));
    EXPECT_EQ(detail.value("status").toString(), "completed");
    EXPECT_EQ(detail.value("transcript").toArray().size(), 2);
}

TEST_F(PhoneCallRoutes, EndingTheSessionOrDroppingStreamsCutsThem)
{
    // Each cut comes once the stream is open, however slow the machine.
    const auto onceOpen = [this](std::function<void()> cut) {
        // Allocated on the heap because it has to outlive this lambda and fire during the request
        // that follows. The server is its parent and frees it if no stream ever opens.
        auto* poll = new QTimer(server.get());
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, cut] {
            if (calls().openStreamCount() == 0)
                return;
            // Deferred, since the timer can't be deleted while its own signal is being handled.
            poll->deleteLater();
            cut();
        });
        poll->start(5);
    };
    onceOpen([this] { calls().dropStreams(QStringLiteral("c1")); });
    const HttpResult dropped = http("POST", url("/phone-calls/c1/stream"), body, cookie(token));
    EXPECT_TRUE(dropped.body.contains("event: connected"));
    // Cutting a stream doesn't end the call, so no end event is sent and c1 can be streamed again
    // below.
    EXPECT_FALSE(dropped.body.contains("event: ended"));
    EXPECT_EQ(calls().openStreamCount(), 0);

    // Has to be the last cut, as the token is useless afterwards: the final request gets 401 with
    // the same cookie that worked before.
    onceOpen([this] { server->accounts().invalidateSession(token); });
    const HttpResult ended = http("POST", url("/phone-calls/c1/stream"), body, cookie(token));
    EXPECT_FALSE(ended.body.contains("event: ended"));
    EXPECT_EQ(calls().openStreamCount(), 0);
    EXPECT_EQ(http("POST", url("/phone-calls/c1"), body, cookie(token)).status, 401);
}

TEST_F(PhoneCallRoutes, AScriptedCallRingsConnectsSpeaksAndEndsWithItsOutcome)
{
    const QUuid owner = *server->accounts().userForToken(token);
    calls().playScriptedCall(
        owner, QJsonObject{{"call_id", "s1"}, {"to_number", "+15550001"}},
        {{QStringLiteral("agent"), QStringLiteral("Hello")}, {QStringLiteral("user"), QStringLiteral("Hi")}}, 100,
        QStringLiteral("completed"));
    // Read before the request, because the script moves on while the request waits.
    EXPECT_EQ(calls().call(QStringLiteral("s1"))->value("status").toString(), "ringing");
    const HttpResult live = http("POST", url("/phone-calls/s1/stream"), body, cookie(token));
    QList<QByteArray> names;
    for (const QByteArray& line : live.body.split('\n'))
        if (line.startsWith("event: "))
            names.append(line.mid(7));
    // A stream opened late gets the connection and the lines so far as its replay.
    ASSERT_GE(names.size(), 4);
    EXPECT_EQ(names.front(), "connected");
    // Only the tail is fixed. With five names, mid(2) yields the last three, and what lies between
    // them and "connected" depends on how early the stream opened.
    EXPECT_EQ(names.mid(names.size() - 3), (QList<QByteArray>{"turn", "turn", "ended"}));
    EXPECT_TRUE(live.body.contains(R"("status":"in_progress")"));
    EXPECT_TRUE(live.body.contains(R"("disposition":"completed")"));
    const QJsonObject detail = *calls().call(QStringLiteral("s1"));
    EXPECT_EQ(detail.value("transcript").toArray().size(), 2);
    EXPECT_TRUE(detail.value("completed_at").isString());
}

TEST_F(PhoneCallRoutes, ListsCallsConversationsAndContactsOfTheBearerAlone)
{
    // These routes take the bearer token that the single-call route refuses.
    const Headers bearer{qMakePair(QByteArray("Authorization"), "Bearer " + token.toUtf8())};
    const QUuid owner = *server->accounts().userForToken(token);
    // Owned by a random id, so it must not show up in the list below.
    calls().addCall(QUuid::createUuid(), QJsonObject{{"call_id", "theirs"}, {"status", "completed"}});
    calls().addVoiceConversation(
        owner, QJsonObject{{"id", "v1"}, {"started_at", "2026-01-01T10:00:00Z"}, {"preview", "Trip"}});
    calls().addContact(owner, QStringLiteral("+15550001"), QStringLiteral("Ada"));

    EXPECT_EQ(http("GET", url("/phone-calls")).status, 401);
    const QJsonObject list = http("GET", url("/phone-calls?offset=0&limit=50"), {}, bearer).json();
    ASSERT_EQ(list.value("calls").toArray().size(), 1);
    const QJsonObject listed = list.value("calls").toArray()[0].toObject();
    EXPECT_EQ(listed.value("call_id").toString(), "c1");
    // SetUp gave no creation time, so the module supplies it.
    EXPECT_TRUE(listed.value("created_at").isString());
    // The list leaves out the transcript even though c1 has one.
    EXPECT_FALSE(listed.contains("transcript"));
    EXPECT_FALSE(list.value("has_more").toBool());

    const QJsonObject voices = http("GET", url("/api/v1/conversations/voice?summaries=true"), {}, bearer).json();
    ASSERT_EQ(voices.value("calls").toArray().size(), 1);
    EXPECT_EQ(voices.value("calls").toArray()[0].toObject().value("preview").toString(), "Trip");
    EXPECT_FALSE(voices.contains("next_cursor"));
    EXPECT_EQ(http("GET", url("/api/v1/conversations/voice/v1"), {}, bearer).status, 200);
    EXPECT_EQ(http("GET", url("/api/v1/conversations/voice/v2"), {}, bearer).status, 404);

    const QJsonObject identities =
        http("POST", url("/api/v1/contacts/identities"),
             R"({"identities":[{"kind":"phone","value":"+15550001"},{"kind":"phone","value":"+1"}]})", bearer)
            .json();
    // Results keep the order of the request and include unmatched entries: the first number finds
    // Ada, while "+1" still gets an entry, only without a contact.
    const QJsonArray results = identities.value("identities").toArray();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].toObject().value("status").toString(), "matched");
    EXPECT_EQ(results[0].toObject().value("contact").toObject().value("name").toString(), "Ada");
    EXPECT_FALSE(results[1].toObject().contains("contact"));
}

} // namespace
} // namespace tessary::test

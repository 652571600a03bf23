#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/PhoneCallModule.h"
#include "Tessary/api/PhoneCallAPI.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/app/api/RawHttpServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace tessary::test {
namespace {

using namespace std::chrono_literals;

// Reads a stream to its end; the events read before a failure stay in `events`.
QCoro::Task<> drain(PhoneCallEventStream* stream, std::vector<PhoneCallEvent>* events)
{
    // Works through raw pointers, so the caller must keep the stream and the vector alive until
    // the task has finished. A failure in next() leaves the coroutine as an exception, after the
    // earlier events have been stored.
    for (;;) {
        auto next = stream->next();
        std::optional<PhoneCallEvent> event = co_await std::move(next);
        if (!event)
            co_return;
        events->push_back(std::move(*event));
    }
}

class PhoneCallAPIStandIn : public APIClientFixture {
protected:
    void SetUp() override
    {
        // Creates the client and server that the next lines depend on.
        APIClientFixture::SetUp();
        calls = std::make_unique<PhoneCallAPI>(*client);
        token = server->accounts().signIn(QStringLiteral("+15550142"));
        const QUuid user = *server->accounts().userForToken(token);
        // The call belongs to the signed-in user and already has one line, which the stream
        // replays to a new reader.
        server->module<standin::PhoneCallModule>().addCall(
            user, QJsonObject{{"call_id", "call_1"},
                              {"status", "in_progress"},
                              {"to_number", "+15550002"},
                              {"transcript", QJsonArray{QJsonObject{{"role", "agent"}, {"content", "Hello"}}}}});
    }
    std::unique_ptr<PhoneCallAPI> calls;
    QString token;
};

TEST_F(PhoneCallAPIStandIn, RequestsCarryTheSessionAsACookieAndNothingElse)
{
    // A cookie stored for the host must not travel with these requests.
    client->session().cookieJar()->setCookiesFromUrl({QNetworkCookie("tessary_web_session", "stale-session")}, baseUrl);

    const PhoneCallDetail detail = runTask(calls->detail(token, QStringLiteral("call_1")));
    EXPECT_EQ(detail.callID, "call_1");
    EXPECT_EQ(detail.transcript.size(), 1u);
    // A copy, because a second request is made further down and its record is then assigned to the
    // same variable.
    standin::RecordedRequest sent = lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/phone-calls/call_1");
    // The body's token field is sent as null; the session travels in the cookie alone.
    EXPECT_EQ(sent.body, R"({"token":null})");
    // Compares the whole header, so the stale cookie stored above would show up here if the cookie
    // jar were consulted.
    EXPECT_EQ(sent.header("Cookie"), "tessary_web_session=" + token.toUtf8());
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("Accept"), "application/json");
    EXPECT_EQ(sent.header("X-Tessary-App-Version"), "1.2.3");
    EXPECT_EQ(sent.header("X-Tessary-App-Build"), "45");
    EXPECT_TRUE(sent.header("Authorization").isEmpty());
    EXPECT_TRUE(sent.header("X-Tessary-Client-Platform").isEmpty());

    auto stream = runTask(calls->events(token, QStringLiteral("call_1")));
    sent = lastRequest();
    EXPECT_EQ(sent.target, "/phone-calls/call_1/stream");
    EXPECT_EQ(sent.header("Accept"), "text/event-stream");
    EXPECT_EQ(sent.header("Cookie"), "tessary_web_session=" + token.toUtf8());
    EXPECT_EQ(sent.body, R"({"token":null})");

    // The replay arrives; a line spoken now follows it; the end closes the stream.
    auto& module = server->module<standin::PhoneCallModule>();
    std::vector<PhoneCallEvent> events;
    // The task starts running when it is created and waits for the first event, while the event
    // loop turned by processEventsUntil() delivers the rest.
    auto reading = drain(stream.get(), &events);
    // Waiting for both replayed events first ensures that the turn added below arrives as a live
    // one and not as part of the replay.
    ASSERT_TRUE(processEventsUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events[0].name, "connected");
    EXPECT_EQ(events[1].name, "turn");
    module.addTurn(QStringLiteral("call_1"), QStringLiteral("user"), QStringLiteral("Hi there"));
    ASSERT_TRUE(processEventsUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(json::decode<PhoneCallTurn>(events[2].data).content, "Hi there");
    // Ending the call also closes the stream; without it the reading task would not finish and the
    // next line would keep waiting.
    module.endCall(QStringLiteral("call_1"), QStringLiteral("completed"), 42);
    runTask(std::move(reading));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3].name, "ended");
}

TEST_F(PhoneCallAPIStandIn, IdsAndTokensOutOfFormAreRefusedBeforeAnythingIsSent)
{
    // One character over the longest accepted id.
    const QString longID(121, u'a');
    // Six bad ids come with a good token, then three bad tokens with a good id. A slash or ".."
    // would change the request path, and "%31" could be read as "1". A line break would split the
    // Cookie header, and a semicolon would end the cookie's value.
    const std::vector<std::pair<QString, QString>> cases{
        {"", token},        {longID, token},    {"a/b", token},     {"..", token},     {"call 1", token},
        {"call%31", token}, {"call_1", "a\rb"}, {"call_1", "a\nb"}, {"call_1", "a;b"},
    };
    // Empties the log so that the check after the loop speaks for these cases alone.
    server->clearRequests();
    for (const auto& [id, badToken] : cases) {
        for (const bool stream : {false, true}) {
            const auto error = stream ? failureOf(calls->events(badToken, id)) : failureOf(calls->detail(badToken, id));
            ASSERT_TRUE(error) << id.toStdString();
            EXPECT_EQ(error->kind(), APIError::Kind::invalidURL) << id.toStdString();
        }
    }
    EXPECT_TRUE(server->requests().isEmpty());
    // The other side of the limit: 120 characters pass where 121 were refused.
    EXPECT_NO_THROW(calls->makeRequest(QString(120, u'Z'), QString(), false));
}

TEST_F(PhoneCallAPIStandIn, AnotherAccountsCallIsNotFoundAndAnUnknownSessionIsUnauthorized)
{
    // A second valid account. It gets the same 404 as for a missing call, so the answer doesn't
    // reveal that the call exists.
    const QString other = server->accounts().signIn(QStringLiteral("+15550199"));
    EXPECT_EQ(failureOf(calls->detail(other, QStringLiteral("call_1"))),
              APIError::httpError(404, QStringLiteral("Call unavailable.")));
    EXPECT_EQ(failureOf(calls->events(other, QStringLiteral("call_1"))),
              APIError::httpError(404, QStringLiteral("Call unavailable.")));

    int invalidations = 0;
    client->setUserSessionInvalidationHandler([&invalidations](QString) -> QCoro::Task<> {
        ++invalidations;
        co_return;
    });
    // "gone" has a valid form, so unlike the tokens refused earlier it is sent; the backend
    // doesn't know it and answers 401, which runs the handler once.
    EXPECT_EQ(failureOf(calls->events(QStringLiteral("gone"), QStringLiteral("call_1"))), APIError::unauthorized());
    EXPECT_EQ(invalidations, 1);
}

// Members are built in the order they are declared: the server first, since the transport needs
// its address, then the transport, which the call client refers to. Reordering them would use a
// member before it exists.
class PhoneCallAPIRaw : public ::testing::Test {
protected:
    // Short deadlines let the timeout tests end quickly; the short link deadline keeps its default
    // here.
    PhoneCallAPI::Limits limits()
    {
        PhoneCallAPI::Limits l;
        l.detailDeadline = 400ms;
        l.streamDeadline = 400ms;
        return l;
    }
    // Details are read within the transport's answer limit.
    APIClient& bounded(APIClient& client)
    {
        // Caps an answer at 4096 bytes before the call client is built, and hands back the same
        // transport so this can run inside the member initializer.
        APIClient::TransferLimits small;
        small.maxAnswerBytes = 4096;
        client.setTransferLimits(small);
        return client;
    }
    RawHttpServer raw;
    APIClient transport{raw.url()};
    PhoneCallAPI calls{bounded(transport), limits()};
};

TEST_F(PhoneCallAPIRaw, OnlyA200IsAcceptedAndRedirectsAreNeverFollowed)
{
    int invalidations = 0;
    transport.setUserSessionInvalidationHandler([&invalidations](QString token) -> QCoro::Task<> {
        EXPECT_EQ(token, "tok");
        ++invalidations;
        co_return;
    });
    // Points back at this same server, so a redirect that was followed would appear among the
    // received requests.
    const QByteArray location = "Location: " + raw.url().toString().toUtf8() + "/elsewhere";
    struct Case {
        RawHttpServer::Answer answer;
        APIError expected;
    };
    // The 201 carries a complete call as its body, so it can only be refused for its status. The
    // 404's own text doesn't reach the error, which has one fixed message.
    const std::vector<Case> cases{
        {RawHttpServer::whole(204), APIError::httpError(204, "Call unavailable.")},
        {RawHttpServer::whole(201, R"({"call_id":"c","status":"s","transcript":[]})"),
         APIError::httpError(201, "Call unavailable.")},
        {RawHttpServer::whole(302, {}, {location}), APIError::httpError(302, "Call unavailable.")},
        {RawHttpServer::whole(404, "no such call"), APIError::httpError(404, "Call unavailable.")},
        {RawHttpServer::whole(500), APIError::httpError(500, "Call unavailable.")},
        {RawHttpServer::whole(401, {}, {"X-Tessary-Session-Invalid: true"}), APIError::unauthorized()},
    };
    // Runs the whole table for details and then for streams, since both must treat a status alike.
    for (const bool stream : {false, true}) {
        for (const Case& c : cases) {
            raw.answers.push_back(c.answer);
            const auto error = stream ? failureOf(calls.events(QStringLiteral("tok"), QStringLiteral("c1")))
                                      : failureOf(calls.detail(QStringLiteral("tok"), QStringLiteral("c1")));
            // The first 12 characters of an answer are its protocol version and status, such as
            // "HTTP/1.1 204", which names the failing case.
            EXPECT_EQ(error, c.expected) << stream << " " << c.answer.pieces[0].left(12).toStdString();
        }
    }
    // The table has one 401 and is run twice.
    EXPECT_EQ(invalidations, 2);
    // Six cases in two rounds make 12 requests; a retry or a followed redirect would add to that.
    ASSERT_EQ(raw.received.size(), 2 * cases.size());
    for (const auto& request : raw.received)
        EXPECT_NE(request.target, "/elsewhere");
}

TEST_F(PhoneCallAPIRaw, StreamLinesMayEndInCRLFAndArriveInAnyPieces)
{
    // The cuts fall inside the word "turn", inside the JSON and between a CR and its LF. The
    // parser therefore has to keep partial lines and must not take a split CRLF for two line ends.
    // The ": ping" line is a comment and yields no event.
    raw.answers.push_back(
        RawHttpServer::chunked(200,
                               {"event: tu", "rn\r\ndata: {\"role\":\"agent\",", "\"content\":\"Hi\"}\r",
                                "\n\r\n: ping\r\n", "data: a\n", "data: b\n\n", "event: ended\ndata: {}"},
                               true, 5));
    raw.answers.push_back(RawHttpServer::whole(200, "{}"));
    auto stream = runTask(calls.events(QStringLiteral("tok"), QStringLiteral("c1")));
    // The second event has no name line, so its name is empty, and its two data lines are joined
    // by a line feed.
    std::vector<PhoneCallEvent> events;
    runTask(drain(stream.get(), &events));
    // The unfinished last event is dropped at the normal end.
    EXPECT_EQ(events, (std::vector<PhoneCallEvent>{{"turn", R"({"role":"agent","content":"Hi"})"}, {"", "a\nb"}}));
    EXPECT_EQ(raw.received[0].target, "/phone-calls/c1/stream");
    EXPECT_EQ(raw.received[0].body, R"({"token":null})");
    EXPECT_EQ(raw.received[0].header("Cookie"), "tessary_web_session=tok");
    EXPECT_FALSE(raw.received[0].hasHeader("Authorization"));
}

TEST_F(PhoneCallAPIRaw, ACutOrOversizedStreamFailsAfterTheEventsBeforeIt)
{
    // A complete event put in front of the trouble in each case, to show that it is delivered
    // before the failure.
    const QByteArray first = "event: turn\ndata: {\"role\":\"agent\",\"content\":\"one\"}\n\n";
    struct Case {
        const char* what;
        RawHttpServer::Answer answer;
        APIError::Kind kind;
        int status;
    };
    // A lost connection is a network error without a status, while exceeding a size limit is
    // reported as 502 although the server answered 200. The last case spreads 260000 characters
    // over two data lines of one event, each shorter than the 300000 used for the oversized line,
    // so the event as a whole is bounded too.
    const std::vector<Case> cases{
        {"cut mid-event", RawHttpServer::chunked(200, {first, "event: turn\ndata: {\"role\":"}, false, 5),
         APIError::Kind::networkError, 0},
        {"oversized line", RawHttpServer::chunked(200, {first, ":" + QByteArray(300000, 'x') + "\n"}, true, 5),
         APIError::Kind::httpError, 502},
        {"oversized event",
         RawHttpServer::chunked(200,
                                {first, QByteArray("data: ") + QByteArray(200000, 'x') + "\n",
                                 QByteArray("data: ") + QByteArray(60000, 'y') + "\n\n"},
                                true, 5),
         APIError::Kind::httpError, 502},
    };
    for (const Case& c : cases) {
        raw.answers.push_back(c.answer);
        auto stream = runTask(calls.events(QStringLiteral("tok"), QStringLiteral("c1")));
        std::vector<PhoneCallEvent> events;
        const auto error = failureOf(drain(stream.get(), &events));
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->kind(), c.kind) << c.what;
        EXPECT_EQ(error->statusCode(), c.status) << c.what;
        if (c.status == 502) {
            EXPECT_EQ(error->body(), "Call updates unavailable.");
        }
        // Exactly one: the good event is kept, and nothing is delivered from the unfinished or
        // oversized one.
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0].data, R"({"role":"agent","content":"one"})");
        // Once failed, it stays failed.
        EXPECT_TRUE(failureOf(drain(stream.get(), &events))) << c.what;
    }
}

TEST_F(PhoneCallAPIRaw, DetailBodiesAreBoundedAndMustBeWhole)
{
    const QByteArray good = R"({"call_id":"c1","status":"completed","transcript":[]})";
    // The summary alone has 5000 characters, past the fixture's limit of 4096 bytes, while the
    // JSON itself is valid.
    const QByteArray big =
        R"({"call_id":"c1","status":"completed","summary":")" + QByteArray(5000, 'x') + R"(","transcript":[]})";
    struct Case {
        const char* what;
        RawHttpServer::Answer answer;
        std::optional<APIError::Kind> kind;
    };
    // "Streamed too large" has no declared length: its first 3000 bytes fit and the rest goes
    // over, so the limit must be applied while reading. "Cut short" promises 200 bytes but holds
    // 53; that part would decode, so only the length shows that it is incomplete.
    const std::vector<Case> cases{
        {"whole", RawHttpServer::whole(200, good), std::nullopt},
        {"declared too large", RawHttpServer::whole(200, big), APIError::Kind::networkError},
        {"streamed too large", RawHttpServer::chunked(200, {big.left(3000), big.mid(3000)}, true, 5),
         APIError::Kind::networkError},
        {"cut short", RawHttpServer::Answer{{RawHttpServer::head(200) + "Content-Length: 200\r\n\r\n" + good}},
         APIError::Kind::networkError},
        {"not a call", RawHttpServer::whole(200, R"({"call_id":"c1"})"), APIError::Kind::decodingError},
    };
    for (const Case& c : cases) {
        raw.answers.push_back(c.answer);
        const auto error = failureOf(calls.detail(QStringLiteral("tok"), QStringLiteral("c1")));
        // A case without a kind expects success, which failureOf() reports as an empty optional.
        EXPECT_EQ(error ? std::optional(error->kind()) : std::nullopt, c.kind) << c.what;
    }
    EXPECT_EQ(raw.received[0].header("Accept"), "application/json");
}

TEST_F(PhoneCallAPIRaw, DeadlinesEndSilentServersAndCancellingClosesTheConnection)
{
    // Runs across both timeouts below, which take about 400 ms each; the limit of 4000 ms leaves
    // room for a slow machine.
    QElapsedTimer elapsed;
    elapsed.start();
    // No answer at all.
    const auto silent = failureOf(calls.detail(QStringLiteral("tok"), QStringLiteral("c1")));
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->kind(), APIError::Kind::networkError);
    // The kind alone would also fit a dropped connection; the underlying code proves that the
    // deadline ended the request.
    EXPECT_EQ(silent->underlying()->code, QNetworkReply::TimeoutError);

    // A stream that goes quiet after its head: closed at its deadline, as a failure.
    raw.answers.push_back(RawHttpServer::Answer{RawHttpServer::chunked(200, {"data: x\n\n"}, false).pieces, 0, false});
    auto stream = runTask(calls.events(QStringLiteral("tok"), QStringLiteral("c1")));
    std::vector<PhoneCallEvent> events;
    const auto quiet = failureOf(drain(stream.get(), &events));
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->underlying()->code, QNetworkReply::TimeoutError);
    // The event sent before the silence is still delivered, although the stream then fails.
    EXPECT_EQ(events.size(), 1u);
    EXPECT_LT(elapsed.elapsed(), 4000);

    // Cancelling an idle stream closes its connection at once and ends it without an error.
    PhoneCallAPI patient(transport);
    // The earlier steps may already have closed connections, so the count is compared with this
    // value and not with zero.
    const int before = raw.disconnects;
    raw.answers.push_back(RawHttpServer::Answer{RawHttpServer::chunked(200, {}, false).pieces, 0, false});
    // The stream and the timer's lambda both work with this token; the lambda captures a copy, so
    // copies have to share their state for cancel() to reach the stream.
    const CancellationToken cancel;
    auto open = runTask(patient.events(QStringLiteral("tok"), QStringLiteral("c1"), cancel));
    std::vector<PhoneCallEvent> none;
    auto reading = drain(open.get(), &none);
    QTimer::singleShot(50, [cancel] { cancel.cancel(); });
    // Returns normally, because next() gives nullopt after cancelling; an exception here would
    // fail the test.
    runTask(std::move(reading));
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(processEventsUntil([&] { return raw.disconnects > before; }));
}

TEST_F(PhoneCallAPIStandIn, AShortLinkIsAskedWithNothingOfOursAndItsRedirectIsReadNotFollowed)
{
    auto& module = server->module<standin::PhoneCallModule>();
    module.addShortLink(QStringLiteral("AbCdEfGhIjKlMnOpQrStUv"), QStringLiteral("call_1"),
                        QStringLiteral("app.tessary.app"));
    // Stores a valid session cookie for this very host, so the missing Cookie header below shows
    // that it was held back and not merely absent.
    client->session().cookieJar()->setCookiesFromUrl({QNetworkCookie("tessary_web_session", token.toUtf8())}, baseUrl);
    server->clearRequests();

    const PhoneCallLink::Redirect answer =
        runTask(calls->fetchShortLink(url(QStringLiteral("/l/AbCdEfGhIjKlMnOpQrStUv"))));
    EXPECT_EQ(answer.status, 302);
    EXPECT_EQ(answer.location, QByteArray("https://app.tessary.app/calls/call_1"));
    // The call id is taken from the redirect's Location, checked against the production
    // environment.
    EXPECT_EQ(PhoneCallLink::callFrom(answer, AppEnvironment::production), QStringLiteral("call_1"));
    ASSERT_EQ(server->requests().size(), 1); // the redirect's target was never asked
    const standin::RecordedRequest sent = lastRequest();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_TRUE(sent.header("Cookie").isEmpty());
    EXPECT_TRUE(sent.header("Authorization").isEmpty());
    EXPECT_TRUE(sent.header("X-Tessary-App-Version").isEmpty());

    // An unknown link is not an exception at this level: the caller gets the status and decides.
    EXPECT_EQ(runTask(calls->fetchShortLink(url(QStringLiteral("/l/unknown")))).status, 404);
    // A full call link resolves without asking anyone.
    server->clearRequests();
    EXPECT_EQ(runTask(calls->resolveLink(QUrl(QStringLiteral("https://app.tessary.app/calls/call_7")),
                                         AppEnvironment::production)),
              QStringLiteral("call_7"));
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(PhoneCallAPIRaw, AShortLinkThatIsNotAnsweredFailsAsATransportError)
{
    // No answer is queued, so the 300 ms deadline is what ends the request. It is set apart from
    // the detail and stream deadlines.
    PhoneCallAPI::Limits quick = limits();
    quick.shortLinkDeadline = 300ms;
    PhoneCallAPI impatient(transport, quick);
    const auto silent = failureOf(impatient.fetchShortLink(raw.url().resolved(QUrl(QStringLiteral("/x")))));
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->kind(), APIError::Kind::networkError);
}

} // namespace
} // namespace tessary::test

#include "tests/app/api/APIClientFixture.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/DeviceModule.h"
#include "TessaryCore/base/UuidText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include "TessaryCore/base/ManualClock.h"

#include <QTcpServer>

namespace tessary::test {
namespace {

using standin::Scripted;

// Adds nothing to the fixture; it gives these tests a suite name of their own, which gtest takes
// from the class.
class APIClientTransport : public APIClientFixture { };

// The scoped client adds its chat to `api/v1/conversations/turns` and, behind the caller's own
// items, to `api/v1/conversations`. The longer `turns/extra` goes without it, and so does the
// conversations path written with a leading slash and no items. With or without that slash, base
// and path are joined by exactly one.
TEST_F(APIClientTransport, BuildsURLsWithChatScopeAndStrictQueryEncoding)
{
    const QUuid chat = QUuid::fromString(QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"));
    const auto chatClient = client->forChat(chat);
    const QString base = baseUrl.toString();
    // The identifier is expected in capitals and without braces, though it is parsed above from
    // lower-case text.
    const QString chatQuery = QStringLiteral("chat_id=1B4E28BA-2FA1-11D2-883F-0016D3CCA427");

    struct Case {
        const APIClient* c;
        QString path;
        APIClient::QueryItems items;
        QString expected;
    };
    // The contacts case shows why the encoding is strict: in `a+b c&d=e` a bare + may be read as a
    // space, and a bare & or = would split the value into further items, so all of them are
    // escaped.
    const std::vector<Case> cases{
        {chatClient.get(), "api/v1/conversations/turns", {}, base + "/api/v1/conversations/turns?" + chatQuery},
        {client.get(), "api/v1/conversations/turns", {}, base + "/api/v1/conversations/turns"},
        {chatClient.get(), "/api/v1/conversations", {}, base + "/api/v1/conversations"},
        {chatClient.get(), "api/v1/conversations/turns/extra", {}, base + "/api/v1/conversations/turns/extra"},
        {chatClient.get(),
         "api/v1/conversations",
         {{"after", "m1"}},
         base + "/api/v1/conversations?after=m1&" + chatQuery},
        {client.get(), "/api/v1/contacts", {{"q", "a+b c&d=e"}}, base + "/api/v1/contacts?q=a%2Bb%20c%26d%3De"},
        {client.get(), "/auth/profile", {}, base + "/auth/profile"},
    };
    // Compared in fully encoded form, since the default text of a QUrl may turn %20 back into a
    // space and hide a difference.
    for (const Case& c : cases) {
        EXPECT_EQ(c.c->url(c.path, c.items).toString(QUrl::FullyEncoded), c.expected) << c.path.toStdString();
    }

    // The constructor takes a base without scheme or host; the error comes only when a URL is
    // built from it.
    APIClient broken(QUrl(QStringLiteral("relative/only")));
    EXPECT_THROW(broken.url(QStringLiteral("/x")), APIError);
}

TEST_F(APIClientTransport, AccountCallsSendTheirRequestAndDecodeTheAnswer)
{
    const QString token = server->accounts().signIn(QStringLiteral("+15550100"));

    const ProfileResponse profile = runTask(account->profile(token));
    EXPECT_EQ(profile.phone, QStringLiteral("+15550100"));
    // A copy of the newest request, so it has to be taken before the next call is made.
    standin::RecordedRequest sent = lastRequest();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, "/auth/profile");
    EXPECT_EQ(sent.header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(sent.header("Accept"), "application/json");
    EXPECT_EQ(sent.header("X-Tessary-App-Version"), "1.2.3");
    EXPECT_EQ(sent.header("X-Tessary-App-Build"), "45");
    // A GET carries no body and so names no content type. The link header is likewise absent, as
    // this is not a link path.
    EXPECT_TRUE(sent.header("Content-Type").isEmpty());
    EXPECT_TRUE(sent.header("X-Tessary-Link-Request-ID").isEmpty());

    const DeviceRegisterResponse device =
        runTask(devices->registerDevice(QStringLiteral("push-1"), token, std::nullopt));
    sent = lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    // Compared as parsed objects, because the order of keys in the text carries no meaning.
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(),
              (QJsonObject{{"apns_token", "push-1"}, {"platform", "ios"}, {"environment", "production"}}));
    // Looks in the server's own state: the identifier that came back must name a stored binding,
    // and the same lookup gives null once the deletion below has gone through.
    ASSERT_NE(server->module<standin::DeviceModule>().binding(device.id), nullptr);

    runTask(client->deletePath(QStringLiteral("devices/") + uuidUpper(device.id), token));
    EXPECT_EQ(lastRequest().method, "DELETE");
    EXPECT_EQ(server->module<standin::DeviceModule>().binding(device.id), nullptr);

    const APIError rejected = failure(account->verifyEmail(QStringLiteral("a@example.com"), QStringLiteral("000000")));
    sent = lastRequest();
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(),
              (QJsonObject{{"email", "a@example.com"}, {"code", "000000"}}));
    // The call takes no token, so the header must be missing altogether and not sent empty.
    EXPECT_TRUE(sent.header("Authorization").isEmpty());
    EXPECT_EQ(rejected.kind(), APIError::Kind::httpError);
}

// A token that would break its header line (a stored item written by another program, a server's
// answer) is refused where the header is built: nothing reaches the server, whichever call it is.
TEST_F(APIClientTransport, ATokenHoldingControlCharactersIsNeverSent)
{
    const QString token = server->accounts().signIn(QStringLiteral("+15550100"));
    // Goes through the account, conversation and plain client interfaces, so that a call building
    // its header without the check would be noticed.
    const std::function<void(const QString&)> calls[] = {
        [&](const QString& t) { runTask(account->profile(t)); },
        [&](const QString& t) { runTask(conversation->conversationSession(t)); },
        [&](const QString& t) { runTask(conversation->submitTurn(t, QUuid::createUuid(), "hi", {}, std::nullopt)); },
        [&](const QString& t) { runTask(client->deletePath(QStringLiteral("devices/x"), t)); },
    };
    // Covers a whole injected header line, a lone line feed, a NUL inside the text, and the
    // control characters 0x7f and 0x85. The last two lie above the range below 0x20, so a test for
    // that range alone would let them pass.
    for (const QString& hostile : {token + "\r\nX-Injected: 1", token + "\n", QString(token).insert(2, QChar(0)),
                                   token + QChar(0x7f), token + QChar(0x85)}) {
        for (const auto& call : calls) {
            // Emptied before each call, so that the check below speaks for this call alone.
            server->clearRequests();
            try {
                call(hostile);
                ADD_FAILURE() << "sent";
            } catch (const APIError& error) {
                // The kind does not settle it, as a 401 from the server gives the same one. The
                // empty request list below shows that the refusal came before sending.
                EXPECT_EQ(error.kind(), APIError::Kind::unauthorized);
            }
            // One turn of the loop lets a request that went out after all reach the server before
            // the list is read.
            QCoreApplication::processEvents();
            EXPECT_TRUE(server->requests().isEmpty()) << hostile.toStdString();
        }
    }
    // A token of printable text goes as it is.
    EXPECT_NO_THROW(runTask(account->profile(token)));
    EXPECT_EQ(lastRequest().header("Authorization"), "Bearer " + token.toUtf8());
}

TEST_F(APIClientTransport, MapsEveryStatusToItsOutcome)
{
    const QString path = QStringLiteral("/api/v1/probe");
    // Stands as the target of the redirect below and must receive nothing.
    standin::StandInServer elsewhere;
    ASSERT_NE(elsewhere.listenLoopback(0), 0);
    const QByteArray elsewhereURL = elsewhere.baseUrl().toEncoded() + "/steal";
    // An empty `kind` means the call must succeed. Otherwise `status` and `body` are what the
    // error has to carry, which for unauthorized is 0 and no text.
    struct Case {
        Scripted answer;
        std::optional<APIError::Kind> kind;
        int status;
        QString body;
    };
    // A plain POST succeeds on 200 even when the body is not JSON, as it decodes nothing. The 500
    // answer starts with two bytes that are not valid UTF-8, and its error is expected to have an
    // empty body and not garbled text, while the 404 text comes through unchanged.
    const std::vector<Case> cases{
        {{204, {}, {}}, std::nullopt, 0, {}},
        {{200, "not json", {}}, std::nullopt, 0, {}},
        {{302, {}, {qMakePair(QByteArray("Location"), elsewhereURL)}}, APIError::Kind::httpError, 302, {}},
        {{500, QByteArray("\xff\xfe oops", 7), {}}, APIError::Kind::httpError, 500, {}},
        {{404, R"({"detail":"missing"})", {}}, APIError::Kind::httpError, 404, R"({"detail":"missing"})"},
        {{401, {}, {}}, APIError::Kind::unauthorized, 0, {}},
    };
    for (const Case& c : cases) {
        server->script("POST", path, c.answer);
        try {
            runTask(client->post(path, EmptyRequestBody{}, QStringLiteral("tok")));
            EXPECT_FALSE(c.kind) << "status " << *c.answer.status;
        } catch (const APIError& error) {
            // Asserted before `kind` is read, and it also catches a case that should have
            // succeeded.
            ASSERT_TRUE(c.kind) << error.what();
            EXPECT_EQ(error.kind(), *c.kind);
            EXPECT_EQ(error.statusCode(), c.status);
            EXPECT_EQ(error.body(), c.body);
        }
        // An empty request body still goes out as an empty JSON object, not as zero bytes.
        EXPECT_EQ(lastRequest().body, "{}");
    }
    // The redirect was answered, never followed.
    EXPECT_EQ(server->requests().size(), static_cast<qsizetype>(cases.size()));
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    // Qt sends an idempotent request once more on a fresh connection after a drop.
    server->script("GET", path, Scripted{.drop = true, .times = 2});
    // Both attempts have to be dropped; with a single drop the repeated request could get an
    // answer and the failure would not be the network's.
    EXPECT_EQ(failure(client->get<EmptyRequestBody>(path, {}, std::nullopt)).kind(), APIError::Kind::networkError);

    // Listening for a moment yields a port that was free, and closing it leaves nobody there, so
    // the connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port is read before close, because serverPort gives 0 for a server that is not
    // listening.
    APIClient nowhere(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort())));
    closed.close();
    EXPECT_EQ(failure(nowhere.get<EmptyRequestBody>(path, {}, std::nullopt)).kind(), APIError::Kind::networkError);
}

TEST_F(APIClientTransport, RedirectsAreRefusedByEachRequestEvenOnASessionThatWouldFollowThem)
{
    standin::StandInServer elsewhere;
    ASSERT_NE(elsewhere.listenLoopback(0), 0);
    const QString path = QStringLiteral("/api/v1/probe");
    auto following = std::make_shared<QNetworkAccessManager>();
    // This policy would follow a redirect from http to http, as here. A policy set on the request
    // itself takes precedence over the manager's, and that is what the test relies on.
    following->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    APIClient onFollowingSession(baseUrl, std::nullopt, following);
    for (APIClient* c : {client.get(), &onFollowingSession}) {
        // The client's own session is tried with each status as well as the following one, so the
        // outcome may not depend on who made the manager.
        for (const int status : {301, 302, 307}) {
            const QByteArray target = elsewhere.baseUrl().toEncoded() + path.toUtf8();
            server->script("GET", path, Scripted{status, {}, {qMakePair(QByteArray("Location"), target)}});
            const APIError error = failure(c->get<EmptyRequestBody>(path, {}, QStringLiteral("tok")));
            EXPECT_EQ(error.kind(), APIError::Kind::httpError);
            EXPECT_EQ(error.statusCode(), status);
        }
    }
    // gtest evaluates the message only when the check fails, and then the list holds at least one
    // request, so the index is in range.
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the token reached " << elsewhere.requests()[0].target.constData();
}

TEST_F(APIClientTransport, AccessDeniedHandlerRunsOnlyForAWaitlistedAnswerWithAToken)
{
    std::vector<QString> calls;
    // The token is taken by value, so the coroutine's frame holds its own copy.
    client->setAccessDeniedHandler([&calls](QString token) -> QCoro::Task<> {
        calls.push_back(token);
        co_return;
    });
    const QString path = QStringLiteral("/api/v1/probe");
    const auto waitlisted = [](QByteArray value) {
        return Scripted{403, "waitlisted", {qMakePair(QByteArray("X-Tessary-Access"), value)}};
    };
    struct Case {
        Scripted answer;
        std::optional<QString> token;
        bool suppress;
        bool handled;
    };
    // Only the first case may run the handler. Each of the others changes one thing: the suppress
    // flag is set, the token is missing, or the header value has a capital letter and so does not
    // match.
    const std::vector<Case> cases{
        {waitlisted("waitlisted"), QStringLiteral("t1"), false, true},
        {waitlisted("waitlisted"), QStringLiteral("t1"), true, false},
        {waitlisted("waitlisted"), std::nullopt, false, false},
        {waitlisted("Waitlisted"), QStringLiteral("t1"), false, false},
    };
    for (const Case& c : cases) {
        calls.clear();
        server->script("GET", path, c.answer);
        // The caller gets the same 403 with its body in all four cases; the handler comes on top
        // of the error and does not replace it.
        const APIError error = failure(client->get<EmptyRequestBody>(path, {}, c.token, c.suppress));
        EXPECT_EQ(error.kind(), APIError::Kind::httpError);
        EXPECT_EQ(error.statusCode(), 403);
        EXPECT_EQ(error.body(), QStringLiteral("waitlisted"));
        // Counted as soon as the call has failed, so the handler must have been entered by then.
        EXPECT_EQ(calls.size(), c.handled ? 1u : 0u);
    }
}

TEST_F(APIClientTransport, SessionInvalidHandlerRunsOnceWhileItIsRunning)
{
    // The handler waits on a gate, so the second 401 arrives while the first is still handled.
    int calls = 0;
    // Its time moves only when the test calls advance, so the handler stays suspended for as long
    // as the checks need.
    ManualClock gate;
    client->setUserSessionInvalidationHandler([&calls, &gate](QString) -> QCoro::Task<> {
        ++calls;
        co_await gate.sleep(std::chrono::seconds(1));
    });
    const QString path = QStringLiteral("/api/v1/probe");
    // Two answers, one for each of the overlapping requests.
    const Scripted invalid{
        .status = 401, .headers = {qMakePair(QByteArray("X-Tessary-Session-Invalid"), QByteArray("true"))}, .times = 2};
    server->script("GET", path, invalid);

    auto first = client->get<EmptyRequestBody>(path, {}, QStringLiteral("tok"));
    bool firstFailed = false;
    // Takes the task by value so that the coroutine's frame owns it, and notes the failure through
    // a pointer because nothing awaits the result yet. The lambda captures nothing, as it is gone
    // after this statement while the coroutine goes on.
    auto watch = [](QCoro::Task<EmptyRequestBody> task, bool* failed) -> QCoro::Task<> {
        try {
            co_await task;
        } catch (const APIError& error) {
            *failed = error.kind() == APIError::Kind::unauthorized;
        }
    }(std::move(first), &firstFailed);
    // The first request must be inside its handler before the second is sent; otherwise the two
    // would not overlap.
    ASSERT_TRUE(processEventsUntil([&calls] { return calls == 1; }));
    EXPECT_TRUE(client->isInvalidatingUserSession());

    // The clock has not moved yet, so this returns only because a second 401 neither starts the
    // handler again nor waits for the one that is running.
    EXPECT_EQ(failure(client->get<EmptyRequestBody>(path, {}, QStringLiteral("tok"))).kind(),
              APIError::Kind::unauthorized);
    EXPECT_EQ(calls, 1);

    // Time moves first and the wait follows. Awaiting the first request with the clock still at
    // rest would never end.
    gate.advance(std::chrono::seconds(1));
    runTask(std::move(watch));
    EXPECT_TRUE(firstFailed);
    // The mark is cleared once the handler is done, so a later invalid session could be handled
    // again.
    EXPECT_FALSE(client->isInvalidatingUserSession());

    // Other letter case, or no header: unauthorized without the handler.
    server->script("GET", path,
                   Scripted{401, {}, {qMakePair(QByteArray("X-Tessary-Session-Invalid"), QByteArray("TRUE"))}});
    // The value is matched by exact letter case: `TRUE` is no signal, and the 401 counts as an
    // ordinary one.
    EXPECT_EQ(failure(client->get<EmptyRequestBody>(path, {}, QStringLiteral("tok"))).kind(),
              APIError::Kind::unauthorized);
    EXPECT_EQ(calls, 1);

    // A chat client made before any handler was set never calls one.
    APIClient bare(baseUrl);
    const auto chatClient = bare.forChat(QUuid::createUuid());
    bare.setUserSessionInvalidationHandler([&calls](QString) -> QCoro::Task<> {
        ++calls;
        co_return;
    });
    server->script("GET", path, invalid);
    EXPECT_EQ(failure(chatClient->get<EmptyRequestBody>(path, {}, QStringLiteral("tok"))).kind(),
              APIError::Kind::unauthorized);
    // Both handlers add to the same counter, so an unchanged 1 shows that neither of them ran.
    EXPECT_EQ(calls, 1);
}

TEST_F(APIClientTransport, TimedRequestsRecordOneEventWithTheirOutcome)
{
    // A 200 with no body is a complete transfer that cannot be decoded. The event must still be
    // recorded, with the decoding failure as its status.
    server->script("GET", QStringLiteral("/api/v1/sms/threads"), Scripted{200, {}, {}});
    EXPECT_EQ(failure(client->get<EmptyRequestBody>(QStringLiteral("/api/v1/sms/threads"), {}, std::nullopt)).kind(),
              APIError::Kind::decodingError);
    // Asserted, since the next lines index into the list.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(propertyText(events[0], AnalyticsPropertyKey::destination), QStringLiteral("sms"));
    EXPECT_EQ(propertyText(events[0], AnalyticsPropertyKey::status), QStringLiteral("decoding_error"));
    // The version belongs to the link event checked further down, not to this one.
    EXPECT_FALSE(events[0].properties.contains(AnalyticsPropertyKey::appVersion));

    server->script("PATCH", QStringLiteral("/api/v1/sms/threads"), Scripted{200, "{}", {}});
    runTask(client->patch<EmptyRequestBody>(QStringLiteral("/api/v1/sms/threads"), EmptyRequestBody{}, std::nullopt));
    // The same path with PATCH adds no event, so the path alone does not decide what is timed.
    EXPECT_EQ(events.size(), 1u);

    server->script("GET", QStringLiteral("/link/balance"), Scripted{200, "{}", {}});
    runTask(client->get<EmptyRequestBody>(QStringLiteral("/link/balance"), {}, QStringLiteral("tok")));
    ASSERT_EQ(events.size(), 2u);
    const AnalyticsEvent& link = events[1];
    const QByteArray requestID = lastRequest().header("X-Tessary-Link-Request-ID");
    // The length of a UUID in text without braces: 32 hexadecimal digits and 4 hyphens. The same
    // text must stand in the event, so that event and request can be matched.
    EXPECT_EQ(requestID.size(), 36);
    EXPECT_EQ(propertyText(link, AnalyticsPropertyKey::requestID), QString::fromLatin1(requestID));
    EXPECT_EQ(propertyText(link, AnalyticsPropertyKey::destination), QStringLiteral("wallet"));
    EXPECT_EQ(propertyText(link, AnalyticsPropertyKey::appVersion), QStringLiteral("1.2.3"));
    // Only their presence is checked, because durations and metrics differ from run to run.
    for (auto key :
         {AnalyticsPropertyKey::decodeMS, AnalyticsPropertyKey::sessionCallMS, AnalyticsPropertyKey::httpStatus,
          AnalyticsPropertyKey::metricsAvailable, AnalyticsPropertyKey::backgroundedDuringRequest}) {
        EXPECT_TRUE(link.properties.contains(key)) << json::enumToString(key);
    }

    // A longer path below the timed one gets no link header, so the match is not made on the
    // prefix.
    server->script("GET", QStringLiteral("/link/balance/setup"), Scripted{200, "{}", {}});
    runTask(client->get<EmptyRequestBody>(QStringLiteral("/link/balance/setup"), {}, QStringLiteral("tok")));
    EXPECT_TRUE(lastRequest().header("X-Tessary-Link-Request-ID").isEmpty());
}

} // namespace
} // namespace tessary::test

#include "tests/app/api/APIClientFixture.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "TessaryCore/base/UuidText.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QTimer>

#include <QCoroAsyncGenerator>

namespace tessary::test {
namespace {

using standin::Scripted;

// Reads events until one of `untilType` arrives (inclusive), or the stream ends.
QCoro::Task<std::vector<ConversationEvent>> collect(QCoro::AsyncGenerator<ConversationEvent>* stream, QString untilType)
{
    // The coroutine holds only a pointer to the stream, so the caller must keep the generator
    // alive until the task is done. untilType is passed by value and lives in the coroutine frame.
    std::vector<ConversationEvent> events;
    auto it = co_await stream->begin();
    while (it != stream->end()) {
        events.push_back(*it);
        // Leaving before the increment keeps the generator suspended at this event. A second
        // collect on the same stream calls begin() again and goes on with the event after it,
        // which the first test relies on.
        if (events.back().type == untilType)
            break;
        co_await ++it;
    }
    co_return events;
}

class APIClientConversation : public APIClientFixture {
protected:
    void SetUp() override
    {
        // Must come first, since the lines below already use the server.
        APIClientFixture::SetUp();
        server->module<standin::ConversationModule>().replyStepMs = 0;
        token = server->accounts().signIn(QStringLiteral("+15550142"));
    }
    QString token;
};

TEST_F(APIClientConversation, ATurnStreamsTheScriptedReplyAndLandsInHistory)
{
    const ConversationSession session = runTask(conversation->conversationSession(token));
    EXPECT_EQ(lastRequest().body, "{}");
    EXPECT_EQ(session.status, QStringLiteral("idle"));

    auto stream = conversation->conversationEvents(token);
    auto ready = runTask(collect(&stream, QStringLiteral("ready")));
    // An ASSERT, because the next line indexes the vector.
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].session->id, session.id);
    standin::RecordedRequest opened = lastRequest();
    EXPECT_EQ(opened.target, "/api/v1/conversations/events?text_deltas=true");
    EXPECT_EQ(opened.header("Accept"), "text/event-stream");
    EXPECT_EQ(opened.header("X-Tessary-App-Version"), "1.2.3");

    const QUuid turnID = QUuid::createUuid();
    const ConversationReceipt receipt =
        runTask(conversation->submitTurn(token, turnID, QStringLiteral("hello there"), {}));
    EXPECT_EQ(receipt.status, QStringLiteral("accepted"));
    const standin::RecordedRequest turn = lastRequest();
    EXPECT_EQ(turn.target, "/api/v1/conversations/turns");
    EXPECT_EQ(turn.header("X-Tessary-Client-Platform"), "ios");
    EXPECT_EQ(turn.header("Content-Type"), "application/json");
    EXPECT_TRUE(turn.header("Accept").isEmpty());
    const QJsonObject body = QJsonDocument::fromJson(turn.body).object();
    EXPECT_EQ(body.value("client_turn_id").toString(), uuidUpper(turnID));
    EXPECT_EQ(body.value("timezone").toString(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));

    // The stream was opened before the turn, so the events arrive on the already suspended reader.
    auto rest = runTask(collect(&stream, QStringLiteral("agent.session.turn.completed")));
    std::vector<QString> types;
    for (const auto& e : rest)
        types.push_back(e.type);
    // The first event after the earlier collect is the new turn, so ready is not delivered twice.
    EXPECT_EQ(types.front(), QStringLiteral("agent.session.turn.created"));
    // The reply "You said: hello there" has to arrive in four pieces, none merged or lost.
    EXPECT_EQ(std::count(types.begin(), types.end(), QStringLiteral("text_delta")), 4);
    EXPECT_EQ(types.back(), QStringLiteral("agent.session.turn.completed"));

    const ConversationPage page = runTask(conversation->conversationPage(token, std::nullopt));
    EXPECT_EQ(lastRequest().target, "/api/v1/conversations");
    // The page lists the newest message first: the reply at 0, the user's turn at 1.
    ASSERT_EQ(page.data.size(), 2u);
    EXPECT_EQ(page.data[0].role, QStringLiteral("assistant"));
    EXPECT_EQ(page.data[0].content[0].text, QStringLiteral("You said: hello there"));
    EXPECT_EQ(page.data[1].clientTurnID, turnID);

    // The id of the last message on a page is the cursor for the next, sent as after.
    runTask(conversation->conversationPage(token, page.data[1].id));
    EXPECT_EQ(lastRequest().target, "/api/v1/conversations?after=" + page.data[1].id.toUtf8());

    EXPECT_EQ(runTask(conversation->conversationSnapshot(token)), std::nullopt);
    // Cancelling a turn id the server has never seen is not an error; it reports an idle session.
    EXPECT_EQ(runTask(conversation->cancelTurn(token, QUuid::createUuid())).status, QStringLiteral("idle"));

    // Resetting a session that is no longer current conflicts.
    const APIError stale = failure(conversation->resetConversation(token, QStringLiteral("sess_old")));
    EXPECT_EQ(stale.statusCode(), 409);
    // This also shows that the refused reset left the session alone: its id is still accepted as
    // the current one, and only now replaced.
    EXPECT_NE(runTask(conversation->resetConversation(token, session.id)).id, session.id);
}

TEST_F(APIClientConversation, OpeningTheStreamMapsEveryOtherAnswerToAnError)
{
    int invalidations = 0;
    client->setUserSessionInvalidationHandler([&invalidations](QString) -> QCoro::Task<> {
        ++invalidations;
        co_return;
    });
    const QString path = QStringLiteral("/api/v1/conversations/events");
    struct Case {
        Scripted answer;
        APIError::Kind kind;
        int status;
    };
    // 204 and 206 count as failures although they are 2xx codes, and the redirect is reported, not
    // followed. The unauthorized error carries no HTTP status, hence the 0 in the last row.
    const std::vector<Case> cases{
        {{.status = 204}, APIError::Kind::httpError, 204},
        {{.status = 206, .body = "data: {}\n\n"}, APIError::Kind::httpError, 206},
        {{.status = 302, .headers = {qMakePair(QByteArray("Location"), QByteArray("http://elsewhere.example/"))}},
         APIError::Kind::httpError,
         302},
        {{.status = 401, .headers = {qMakePair(QByteArray("X-Tessary-Session-Invalid"), QByteArray("true"))}},
         APIError::Kind::unauthorized,
         0},
    };
    for (const Case& c : cases) {
        server->script("GET", path, c.answer);
        auto stream = conversation->conversationEvents(token);
        // Creating the stream reports nothing; the error comes out when collect awaits the
        // generator, so failure has to wrap collect.
        const APIError error = failure(collect(&stream, QStringLiteral("ready")));
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(error.statusCode(), c.status);
        if (c.kind == APIError::Kind::httpError) {
            // The message is fixed text, not the server's body: the 206 row sent an event and
            // still gives this.
            EXPECT_EQ(error.body(), QStringLiteral("Unable to connect to your assistant."));
        }
    }
    // Only the 401 row carries the session-invalid header, so four failures must lead to a single
    // call.
    EXPECT_EQ(invalidations, 1);

    // A chat client scopes the stream to its chat, after the text-delta item.
    const QUuid chat = QUuid::createUuid();
    const auto chatClient = ConversationAPI::forChat(*client, chat);
    auto chatStream = chatClient->conversationEvents(token);
    runTask(collect(&chatStream, QStringLiteral("ready")));
    EXPECT_EQ(lastRequest().target,
              "/api/v1/conversations/events?text_deltas=true&chat_id=" + uuidUpper(chat).toUtf8());
}

// A raw server that answers the event stream by writing a few bytes at a time, never past
// `limit`, to show that each event reaches the reader as soon as its blank line is through
// (with nothing after it on the wire), and that dropping the reader closes the connection.
class SlowEventServer : public QObject {
public:
    explicit SlowEventServer(QByteArray events) : events_(std::move(events))
    {
        // No port is given, so the system picks a free one, which url() reads back.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            socket_ = server_.nextPendingConnection();
            connect(socket_, &QTcpSocket::disconnected, this, [this] { disconnected = true; });
            // Sent as soon as a client connects, without reading its request.
            socket_->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n");
            timer_.start(1);
        });
        connect(&timer_, &QTimer::timeout, this, [this] {
            // The timer keeps running while the server is held at limit, so raising limit is
            // enough to make it go on.
            if (!socket_ || written >= limit)
                return;
            // Three bytes at a time, fewer at the limit: with 72 written and a limit of 74 the
            // piece is 2 bytes. limit must not go past the length of events_, because an empty
            // piece would be written as a chunk of size 0, which ends the body.
            const QByteArray piece = events_.mid(written, std::min<qsizetype>(3, limit - written));
            socket_->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            written += piece.size();
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())); }

    // Tests raise this to release more bytes; at 0 only the response headers go out.
    qsizetype limit = 0;
    qsizetype written = 0;
    bool disconnected = false;

private:
    QByteArray events_;
    QTcpServer server_;
    // Turns null by itself if the socket is destroyed, which the timer's check depends on.
    QPointer<QTcpSocket> socket_;
    QTimer timer_;
};

TEST(APIClientEventStream, DeliversEachEventWhenItsBlankLineArrivesAndCancellationClosesTheSocket)
{
    const QByteArray first = "data: {\"type\":\"ready\"}\n\n";
    // Mixes what the format allows: a comment line to skip, CRLF line ends, and one JSON object
    // spread over two data lines that have to be joined before it parses.
    const QByteArray second = ": keep-alive\r\ndata: {\"type\":\r\ndata: \"message\"}\r\n\r\n";
    SlowEventServer server(first + second + QByteArray(200, ':'));
    server.limit = first.size();
    APIClient transport(server.url());
    ConversationAPI client(transport);

    {
        auto stream = client.conversationEvents(QStringLiteral("tok"));
        std::vector<qsizetype> writtenAtDelivery;
        std::vector<QString> types;
        // Everything comes in as parameters, which are copied into the coroutine frame; captures
        // would live only as long as the lambda object.
        auto reader = [](QCoro::AsyncGenerator<ConversationEvent>* s, SlowEventServer* srv, qsizetype next,
                         std::vector<qsizetype>* at, std::vector<QString>* types) -> QCoro::Task<> {
            auto it = co_await s->begin();
            while (it != s->end()) {
                at->push_back(srv->written);
                types->push_back((*it).type);
                if (types->size() == 2)
                    co_return;
                // The second event is released only after the first has been recorded. If the
                // parser needed bytes beyond the blank line, the first event would never arrive
                // and the limit would stay where it is.
                srv->limit += next;
                co_await ++it;
            }
        };
        runTask(reader(&stream, &server, second.size(), &writtenAtDelivery, &types));
        // An ASSERT here returns from the test, and the stream and server are then cleaned up by
        // their destructors.
        ASSERT_EQ(types, (std::vector<QString>{"ready", "message"}));
        // Each event came while the server had written nothing past its blank line.
        EXPECT_EQ(writtenAtDelivery, (std::vector<qsizetype>{first.size(), first.size() + second.size()}));
        // Lets the server write again just before the stream is dropped at the end of this scope.
        server.limit += 200;
    }
    // The generator is gone: the connection closes.
    EXPECT_TRUE(processEventsUntil([&server] { return server.disconnected; }));
}

TEST(APIClientEventStream, CancellingAnIdleStreamClosesTheSocketAtOnceAndEndsTheGeneratorWithoutError)
{
    const QByteArray ready = "data: {\"type\":\"ready\"}\n\n";
    SlowEventServer server(ready);
    server.limit = ready.size(); // then the server stays silent
    APIClient transport(server.url());
    ConversationAPI client(transport);
    CancellationToken cancel;
    auto stream = client.conversationEvents(QStringLiteral("tok"), cancel);

    // A normal end and an exception are kept apart, because the test allows only the first.
    struct Reading {
        int events = 0;
        bool ended = false;
        bool failed = false;
    } reading;
    auto read = [](QCoro::AsyncGenerator<ConversationEvent>* s, Reading* reading) -> QCoro::Task<> {
        // The task is never awaited, so an exception is noted here instead of staying unseen
        // inside it.
        try {
            auto it = co_await s->begin();
            while (it != s->end()) {
                ++reading->events;
                co_await ++it;
            }
            reading->ended = true;
        } catch (...) {
            reading->failed = true;
        }
    };
    auto task = read(&stream, &reading);
    // The generator now waits on an idle connection that only cancelling can end.
    ASSERT_TRUE(processEventsUntil([&reading] { return reading.events == 1; }));
    EXPECT_FALSE(server.disconnected);

    cancel.cancel();
    // A failure ends the wait too, so it shows up in the checks below and not just as a timeout.
    EXPECT_TRUE(processEventsUntil([&] { return server.disconnected && (reading.ended || reading.failed); }));
    EXPECT_TRUE(reading.ended);
    EXPECT_FALSE(reading.failed);
    EXPECT_EQ(reading.events, 1);
}

TEST_F(APIClientConversation, TurnsWithImagesGoAsMultipartAndHandOffsWithBothReferencesAreRefused)
{
    // The first byte, 0x89, is not valid UTF-8 on its own, so the comparison after the download
    // also shows that the image was never treated as text.
    ConversationPreparedImage image{QUuid::createUuid(),
                                    QByteArray("\x89PNG fake", 9),
                                    QStringLiteral("image/png"),
                                    QStringLiteral("photo.png"),
                                    1,
                                    1};
    runTask(conversation->submitTurn(token, QUuid::createUuid(), QStringLiteral("look"), {image}));
    const standin::RecordedRequest sent = lastRequest();
    EXPECT_TRUE(sent.header("Content-Type").startsWith("multipart/form-data; boundary=Quibb-"));

    const ConversationPage page = runTask(conversation->conversationPage(token, std::nullopt));
    // The user's message is the oldest, so it is last on the page; its text comes first and the
    // image second.
    const auto& userMessage = page.data.back();
    ASSERT_EQ(userMessage.content.size(), 2u);
    const QUrl fileURL(userMessage.content[1].file->url);
    EXPECT_TRUE(conversation->conversationFileURL(fileURL));
    EXPECT_EQ(runTask(conversation->downloadFile(fileURL, token, QUuid::createUuid())), image.data);
    // A download carries the token but, unlike the event stream request, no app version header.
    EXPECT_EQ(lastRequest().header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_TRUE(lastRequest().header("X-Tessary-App-Version").isEmpty());

    // Counted before the call so that the check below can show the hand-off is refused locally,
    // with no request sent.
    const qsizetype before = server->requests().size();
    QuibbHandoff both;
    both.source = QuibbSourceReference{};
    both.file = QuibbFileReference{QStringLiteral("f"), QStringLiteral("s")};
    EXPECT_EQ(failure(conversation->submitTurn(token, QUuid::createUuid(), QStringLiteral("x"), {}, both)).kind(),
              APIError::Kind::invalidURL);
    EXPECT_EQ(server->requests().size(), before);
}

TEST_F(APIClientConversation, FileURLsAreRecognisedOnlyOnTheBackendAndDownloadsMapTheirFailures)
{
    const QString base = baseUrl.toString();
    const QString id = uuidUpper(QUuid::createUuid());
    struct Case {
        QString url;
        bool accepted;
    };
    // The rejected rows each spoil one thing: the id, the last segment, an extra segment, the
    // host, the port, or added user info. Row 0 is used again below, so it has to stay an accepted
    // URL with no file behind it.
    const std::vector<Case> cases{
        {base + "/api/v1/conversations/uploads/a.png", true},
        {base + "/api/v1/conversations/artifacts/report.pdf", true},
        {base + "/api/v1/files/" + id + "/content", true},
        {base + "/api/v1/files/not-a-uuid/content", false},
        {base + "/api/v1/files/" + id + "/raw", false},
        {base + "/api/v1/files/" + id + "/content/more", false},
        {"http://other.example:" + QString::number(baseUrl.port()) + "/api/v1/conversations/uploads/a", false},
        {"http://127.0.0.1:1/api/v1/conversations/uploads/a", false},
        {"http://user@127.0.0.1:" + QString::number(baseUrl.port()) + "/api/v1/conversations/uploads/a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(conversation->conversationFileURL(QUrl(c.url)), c.accepted) << c.url.toStdString();

    // The path in the next call is valid and only the host is foreign; an unchanged count proves
    // that the token was not sent to the backend either.
    const qsizetype before = server->requests().size();
    EXPECT_EQ(
        failure(conversation->downloadFile(QUrl("https://evil.example/api/v1/conversations/uploads/a"), token, {}))
            .kind(),
        APIError::Kind::invalidURL);
    EXPECT_EQ(server->requests().size(), before);

    // Passes the address check, so this failure is the server's own 404, with fixed text as its
    // message.
    const APIError missing = failure(conversation->downloadFile(QUrl(cases[0].url), token, {}));
    EXPECT_EQ(missing.statusCode(), 404);
    EXPECT_EQ(missing.body(), QStringLiteral("Unable to download file."));

    // A 200 without a body is a decoding error, not the empty result that stands for no snapshot.
    server->script("GET", QStringLiteral("/api/v1/conversations/snapshot"), Scripted{.status = 200});
    EXPECT_EQ(failure(conversation->conversationSnapshot(token)).kind(), APIError::Kind::decodingError);
}

} // namespace
} // namespace tessary::test

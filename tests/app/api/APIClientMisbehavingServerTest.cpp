/*
 * Runs the client against loopback sockets that break HTTP in chosen ways, and checks that a cut,
 * slow or oversized answer ends as a network error while a whole one arrives intact. A test hands
 * RawServer a script, points a client at its port and drives the coroutine from the event loop.
 * The server lives on the test's own thread, so it accepts and answers only while that loop turns.
 * Two records with JSON codecs of their own report from inside the decoding: one tells which
 * thread it ran on, the other that it has begun, and then holds it until released.
 */
#include "tests/app/api/APIClientFixture.h"

#include "Tessary/api/LiveVoiceAPI.h"
#include "tests/support/Wait.h"

#include <QCoroAsyncGenerator>

#include <atomic>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace tessary::test {

// A record whose decoding notes the thread it ran on, and a cap of its own.
struct DecodedOn {
    // Lies between the two well-formed bodies the test sends: `{"pad":""}` is 10 bytes and passes,
    // the same with 4096 letters in it is 4106 and must be refused.
    static constexpr qint64 maxAnswerBytes = 2048;
    // Stays null unless a decode fills it, which tells a record that was never decoded from one
    // decoded on the wrong thread.
    QThread* thread = nullptr;
};

// A record whose decoding waits until the test lets it finish.
struct HeldDecode {
    // Written by the decoding thread and polled by the test's, hence atomic. Static, because
    // decode makes the record itself and has no instance the test could reach.
    static inline std::atomic<bool> started = false;
    // Starts with no permits, so acquire blocks until the test calls release, and one release lets
    // one decode through.
    static inline QSemaphore gate{0};
};

} // namespace tessary::test

namespace tessary::json {
// Both specialisations must be declared before the first use that would instantiate Codec for
// their record, which is why they stand ahead of the tests.
template <>
struct Codec<test::HeldDecode> {
    static test::HeldDecode decode(const QJsonValue&, const Path&)
    {
        // The flag goes up before the wait. The other way round, the test would wait for a flag
        // that is not set until it opens the gate itself.
        test::HeldDecode::started = true;
        // Blocks the whole thread it runs on. That works only while decoding happens off the
        // test's thread; on that thread the release would never be reached.
        test::HeldDecode::gate.acquire();
        return {};
    }
    static QJsonValue encode(const test::HeldDecode&) { return QJsonObject(); }
};
template <>
struct Codec<test::DecodedOn> {
    static test::DecodedOn decode(const QJsonValue& v, const Path& p)
    {
        if (!v.isObject())
            throw DecodeError(p.toString(), QStringLiteral("not an object"));
        // Taken inside the decode, so the record carries the thread the client chose for decoding
        // and not the one that awaits the answer.
        return {QThread::currentThread()};
    }
    static QJsonValue encode(const test::DecodedOn&) { return QJsonObject(); }
};
} // namespace tessary::json

namespace tessary::test {
namespace {

using namespace std::chrono_literals;

// A loopback server that reads each request's head and then follows its script on the
// socket. Every connection is cut after half a minute whatever the script does, so a client
// that fails to give up ends the test on its own assertions instead of hanging it.
class RawServer : public QObject {
public:
    using Script = std::function<void(QTcpSocket*)>;

    // Listens at once on a port the system picks, so url() can be used as soon as the constructor
    // returns.
    explicit RawServer(Script script) : script_(std::move(script))
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained until
            // it gives null.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // Deleted later and not at once, since the socket is still emitting its own signal
                // here.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                // The socket is the timer's context, so the cut lapses when the socket is deleted
                // first.
                QTimer::singleShot(30000, socket, [socket] { socket->abort(); });
                // Shared with the handler below, which outlives this pass of the loop. The head
                // may come in several reads, with its closing blank line split between two, so the
                // bytes are gathered before they are searched.
                auto head = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
                    // Tells whether the head was already whole before this read. Only the read
                    // that completes it runs the script: when a POST's body arrives in a read of
                    // its own, the head is found complete and nothing is answered twice.
                    const bool answered = head->contains("\r\n\r\n");
                    *head += socket->readAll();
                    if (!answered && head->contains("\r\n\r\n")) {
                        ++requests;
                        script_(socket);
                    }
                });
            }
        });
    }

    // The address is written as a number because a host name could resolve to the IPv6 loopback,
    // where this server does not listen.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())); }

    // Counts heads that arrived whole, not connections: one that closes before its blank line
    // leaves the count as it was.
    int requests = 0;

private:
    Script script_;
    QTcpServer server_;
};

// Writes `bytes` on the socket every `ms` until the connection goes.
void repeat(QTcpSocket* socket, int ms, QByteArray bytes)
{
    // The socket owns the timer, so the writes end when the disconnect handler deletes the socket.
    auto* timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, bytes] { socket->write(bytes); });
    timer->start(ms);
}

// Stops after a header line, short of the blank line, so each script can add its own framing
// header and then close the head.
const QByteArray jsonHead = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";

// One way of breaking an answer. Where `code` is empty, the exact cause is left to the network
// stack and the tests ask only for the kind of the error.
struct Misbehaviour {
    const char* name;
    RawServer::Script script;
    // The client's own error for this case, when it has one.
    std::optional<QNetworkReply::NetworkError> code;
};

// Builds a new list on each call, so a caller may add cases to its own copy, as the download test
// does.
std::vector<Misbehaviour> misbehaviours()
{
    return {
        {"body shorter than its length, then closed",
         [](QTcpSocket* s) {
             // The two bytes that arrive are valid JSON by themselves, so only the count against
             // the declared hundred shows the cut.
             s->write(jsonHead + "Content-Length: 100\r\n\r\n{}");
             s->disconnectFromHost();
         },
         std::nullopt},
        // Head, chunk and close apart: Qt 6.4 itself may take a chunked body for whole when the
        // close comes with its data, and a chunked body declares no length to check it against.
        {"chunked body without its last chunk, then closed",
         [](QTcpSocket* s) {
             s->write(jsonHead + "Transfer-Encoding: chunked\r\n\r\n");
             // Both timers have the socket as context, so neither fires on a socket that is
             // already deleted.
             QTimer::singleShot(50, s, [s] { s->write("2\r\n{}\r\n"); });
             QTimer::singleShot(100, s, [s] { s->disconnectFromHost(); });
         },
         std::nullopt},
        {"connection dropped after the head",
         [](QTcpSocket* s) {
             s->write(jsonHead + "Content-Length: 10\r\n\r\n");
             // abort throws away whatever is still buffered. Without the flush the client might
             // see a connection closed with no answer at all, which is another case.
             s->flush();
             s->abort();
         },
         std::nullopt},
        {"one byte every 50 ms",
         [](QTcpSocket* s) {
             // At this pace the thousand bytes would need 50 seconds. About six arrive within the
             // 300 ms limit, and a limit that started again at each byte would not fire, as the
             // gaps are only 50 ms.
             s->write(jsonHead + "Content-Length: 1000\r\n\r\n");
             repeat(s, 50, " ");
         },
         QNetworkReply::TimeoutError},
        {"endless headers",
         [](QTcpSocket* s) {
             s->write("HTTP/1.1 200 OK\r\n");
             // Each line is a valid header and the blank line never comes, so there is no body for
             // a body cap to act on.
             repeat(s, 20, "X-Pad: 0123456789\r\n");
         },
         std::nullopt},
        {"declared body over the cap",
         [](QTcpSocket* s) { s->write(jsonHead + "Content-Length: 100000\r\n\r\n" + QByteArray(100000, ' ')); },
         QNetworkReply::UnknownContentError},
        {"endless chunked body",
         [](QTcpSocket* s) {
             s->write(jsonHead + "Transfer-Encoding: chunked\r\n\r\n");
             // Each chunk carries 0x2000, or 8192, bytes. Eight fill the cap of 65,536 exactly and
             // the ninth passes it, after some 45 ms at this pace, so the cap is met well before
             // the 300 ms deadline.
             repeat(s, 5, "2000\r\n" + QByteArray(0x2000, ' ') + "\r\n");
         },
         QNetworkReply::UnknownContentError},
    };
}

// Small enough for a deadline or a cap to be met in a fraction of a second. Tests that need other
// values change a copy.
const APIClient::TransferLimits testLimits{300ms, 64 * 1024, 300ms, 64 * 1024};

TEST(APIClientMisbehavingServer, AnswersCutShortSlowOrOversizedAreNetworkErrorsNeverData)
{
    // A plain POST takes any 2xx for success and a typed GET decodes "{}": only the transfer's
    // own fate can fail them, and it must fail them as the network, never as decoding.
    const auto exchanges = std::vector<std::pair<const char*, std::function<QCoro::Task<>(APIClient&)>>>{
        {"post",
         [](APIClient& c) {
             return c.post(QStringLiteral("/api/v1/probe"), EmptyRequestBody{}, QStringLiteral("tok"));
         }},
        {"get",
         [](APIClient& c) -> QCoro::Task<> {
             // A coroutine of its own, so that the decoded record is dropped and both exchanges
             // share the type Task<>.
             co_await c.get<EmptyRequestBody>(QStringLiteral("/api/v1/probe"), {}, QStringLiteral("tok"));
         }},
    };
    for (const Misbehaviour& m : misbehaviours()) {
        for (const auto& [method, exchange] : exchanges) {
            // A new server and client for each pair keep connections from carrying over. The
            // server is declared first and so outlives the client that talks to it.
            RawServer server(m.script);
            APIClient client(server.url());
            client.setTransferLimits(testLimits);
            QElapsedTimer clock;
            clock.start();
            try {
                runTask(exchange(client));
                ADD_FAILURE() << m.name << ", " << method << ": taken as success";
            } catch (const APIError& error) {
                EXPECT_EQ(error.kind(), APIError::Kind::networkError)
                    << m.name << ", " << method << ": " << error.what();
                // Asserted, since the check below reads through this pointer.
                ASSERT_NE(error.underlying(), nullptr) << m.name;
                if (m.code) {
                    EXPECT_EQ(error.underlying()->code, *m.code) << m.name << ", " << method << ": " << error.what();
                }
            }
            // Given up by the client, well before the server's own cut.
            EXPECT_LT(clock.elapsed(), 20000) << m.name << ", " << method;
            // At least one and not exactly one, because Qt may repeat a GET on a fresh connection
            // after a drop.
            EXPECT_GE(server.requests, 1) << m.name << ", " << method;
        }
    }
}

TEST(APIClientMisbehavingServer, AnswersAreDecodedOffTheWindowsThreadWithinTheirRecordsCap)
{
    // The script reads this variable by reference at each request, so assigning to it between
    // calls sets the next answer.
    QByteArray body = "{\"pad\":\"\"}";
    // The server answers one request a connection, so each answer closes its own.
    RawServer server([&body](QTcpSocket* s) {
        s->write(jsonHead + "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
                 + body);
        s->disconnectFromHost();
    });
    APIClient client(server.url());
    const DecodedOn decoded =
        runTask(client.get<DecodedOn>(QStringLiteral("/api/v1/probe"), {}, QStringLiteral("tok")));
    ASSERT_NE(decoded.thread, nullptr);
    // The pointer is only compared. The thread may have ended by now, so it must not be followed.
    EXPECT_NE(decoded.thread, QThread::currentThread());

    // The record's own cap holds though the client's is far larger.
    body = "{\"pad\":\"" + QByteArray(4096, 'x') + "\"}";
    try {
        runTask(client.get<DecodedOn>(QStringLiteral("/api/v1/probe"), {}, QStringLiteral("tok")));
        ADD_FAILURE() << "an answer past its record's cap taken as data";
    } catch (const APIError& error) {
        EXPECT_EQ(error.kind(), APIError::Kind::networkError) << error.what();
    }
    // A broken answer is a decoding failure, told on the window's thread.
    body = "[1,2";
    // The four bytes are just what Content-Length declares, so the transfer is whole and only the
    // parsing can fail.
    try {
        runTask(client.get<DecodedOn>(QStringLiteral("/api/v1/probe"), {}, QStringLiteral("tok")));
        ADD_FAILURE() << "broken JSON taken as data";
    } catch (const APIError& error) {
        EXPECT_EQ(error.kind(), APIError::Kind::decodingError);
    }
}

// The client may be destroyed while an answer is decoded: the answer still reaches its caller.
TEST(APIClientMisbehavingServer, AClientGoneWhileItsAnswerIsDecodedStillHandsTheAnswerOver)
{
    const QByteArray body = "{}";
    RawServer server([&body](QTcpSocket* s) {
        s->write(jsonHead + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    });
    auto client = std::make_unique<APIClient>(server.url());
    // The flag is static and keeps its value between runs; left true by an earlier one, it would
    // end the wait below too soon.
    HeldDecode::started = false;
    // A QCoro task runs at once up to its first suspension, so the request is under way before
    // anything awaits it.
    auto task = client->get<HeldDecode>(QStringLiteral("/api/v1/probe"), {}, QStringLiteral("tok"));
    ASSERT_TRUE(waitUntil([] { return HeldDecode::started.load(); }));
    // The client must go after the flag is seen and before the gate opens. With the gate opened
    // first, the decode might already be over and the test would show nothing.
    client.reset();
    HeldDecode::gate.release();
    EXPECT_NO_THROW(runTask(std::move(task)));
}

TEST(APIClientMisbehavingServer, DownloadsCutShortOrOversizedFailAndAWholeFileArrives)
{
    const QString path = QStringLiteral("/api/v1/conversations/uploads/a.bin");
    // A file is read under the download cap, which is larger than that of an answer.
    APIClient::TransferLimits limits = testLimits;
    // Half the download cap. The file of 61,440 bytes at the end is over these 32,768 but under
    // 65,536, so it arrives only if the download cap is the one applied.
    limits.maxAnswerBytes = 32 * 1024;
    // Server, client and API live for one call. runTask drives the download to its end before they
    // go, and a failure leaves as the APIError that the loop below catches.
    auto download = [&path, &limits](const RawServer::Script& script) {
        RawServer server(script);
        APIClient transport(server.url());
        transport.setTransferLimits(limits);
        ConversationAPI conversation(transport);
        return runTask(conversation.downloadFile(QUrl(server.url().toString() + path), QStringLiteral("tok"), QUuid()));
    };
    std::vector<Misbehaviour> cases = misbehaviours();
    cases.push_back({"5,000 of 50,000 bytes",
                     [](QTcpSocket* s) {
                         s->write("HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n" + QByteArray(5000, 'x'));
                         s->disconnectFromHost();
                     },
                     std::nullopt});
    for (const Misbehaviour& m : cases) {
        try {
            const QByteArray data = download(m.script);
            ADD_FAILURE() << m.name << ": " << data.size() << " bytes taken as the file";
        } catch (const APIError& error) {
            EXPECT_EQ(error.kind(), APIError::Kind::networkError) << m.name << ": " << error.what();
        }
    }

    // The 61440 in the header below is this size written out. The two must change together, or the
    // answer no longer matches its declared length.
    const QByteArray file(60 * 1024, 'f');
    EXPECT_EQ(download([&file](QTcpSocket* s) { s->write("HTTP/1.1 200 OK\r\nContent-Length: 61440\r\n\r\n" + file); }),
              file);
}

TEST(APIClientMisbehavingServer, AFileOfMegabytesArrivesWholeInPiecesAndOneByteOverItsCapIsRefused)
{
    // Past a mebibyte a body is read into room of another size: every byte must still land in
    // its place, and the cap must hold across the many reads of a chunked answer.
    const qint64 cap = 3 * 1024 * 1024 + 5;
    // The cap is 3,145,733 bytes, five past a whole number of mebibytes, so the last read cannot
    // be an even block. Its half, 1,572,866, is still more than one mebibyte.
    const struct {
        const char* framing;
        qint64 size;
        bool refused;
    } cases[] = {
        {"length", cap, false},
        {"chunked", cap, false},
        {"chunked", cap + 1, true},
        {"chunked", cap / 2, false},
    };
    APIClient::TransferLimits limits = testLimits;
    // The 300 ms of the shared limits could run out on megabytes, and a timeout would then fail
    // the cases that must succeed.
    limits.downloadDeadline = 20s;
    limits.maxDownloadBytes = cap;
    for (const auto& c : cases) {
        QByteArray file(c.size, Qt::Uninitialized);
        // The division makes the pattern drift, so that blocks swapped or shifted by a power of
        // two show up. Byte 0 holds 0, while byte 4096 holds (28672 + 1) & 0xff, which is 1;
        // without the drift both would be 0.
        for (qint64 i = 0; i < c.size; ++i)
            file[i] = char((i * 7 + i / 4093) & 0xff);
        // `framing` is a plain pointer, so the view is needed to compare the text and not the
        // addresses.
        const bool chunked = QByteArrayView(c.framing) == "chunked";
        RawServer server([&](QTcpSocket* s) {
            if (!chunked) {
                s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(file.size()) + "\r\n\r\n" + file);
                return;
            }
            s->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            // A file of the cap's size goes out as 78 full chunks and a last one of 25,733 bytes.
            // Chunk sizes are written in hexadecimal, 40,000 as 9c40.
            for (qsizetype at = 0; at < file.size(); at += 40000) {
                const QByteArray piece = file.mid(at, 40000);
                s->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            }
            // The empty chunk marks the end of the body; without it the client could not take the
            // file for whole.
            s->write("0\r\n\r\n");
        });
        APIClient transport(server.url());
        transport.setTransferLimits(limits);
        ConversationAPI conversation(transport);
        const QUrl url(server.url().toString() + QStringLiteral("/api/v1/conversations/uploads/a.bin"));
        try {
            const QByteArray data = runTask(conversation.downloadFile(url, QStringLiteral("tok"), QUuid()));
            EXPECT_FALSE(c.refused) << c.framing << ' ' << c.size << ": taken as the file";
            // Compared as a boolean, so a mismatch prints a size and not megabytes of content.
            EXPECT_TRUE(data == file) << c.framing << ' ' << c.size << ": " << data.size() << " bytes arrived";
        } catch (const APIError& error) {
            EXPECT_TRUE(c.refused) << c.framing << ' ' << c.size << ": " << error.what();
            ASSERT_NE(error.underlying(), nullptr);
            EXPECT_EQ(error.underlying()->code, QNetworkReply::UnknownContentError) << c.framing << ' ' << c.size;
        }
    }
}

TEST(APIClientMisbehavingServer, AnErrorStatusWithItsWholeBodyIsStillAnHTTPError)
{
    RawServer server([](QTcpSocket* s) {
        // All seven declared bytes are sent, so the close that follows is no cut and the status
        // decides the outcome.
        s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 7\r\n\r\nmissing");
        s->disconnectFromHost();
    });
    APIClient client(server.url());
    client.setTransferLimits(testLimits);
    try {
        runTask(client.post(QStringLiteral("/api/v1/probe"), EmptyRequestBody{}, std::nullopt));
        ADD_FAILURE() << "taken as success";
    } catch (const APIError& error) {
        EXPECT_EQ(error.kind(), APIError::Kind::httpError);
        EXPECT_EQ(error.statusCode(), 404);
        EXPECT_EQ(error.body(), QStringLiteral("missing"));
    }
}

TEST(APIClientMisbehavingServer, AnAnswerOfExactlyItsCapArrivesAndOneByteMoreIsRefused)
{
    const qint64 cap = testLimits.maxAnswerBytes;
    const struct {
        const char* framing;
        qint64 size;
        bool refused;
    } cases[] = {
        {"length", cap, false},
        {"length", cap + 1, true},
        {"chunked", cap, false},
        {"chunked", cap + 1, true},
    };
    for (const auto& c : cases) {
        // Spaces are not JSON, but a plain POST does not decode its answer, so size alone decides.
        const QByteArray body(c.size, ' ');
        const bool chunked = QByteArrayView(c.framing) == "chunked";
        RawServer server([&](QTcpSocket* s) {
            // The chunked form puts the body in a single chunk, 65,536 bytes being written as
            // 10000 in hexadecimal. It declares no total, so a byte too many is found only by
            // adding up what has come in.
            if (chunked)
                s->write(jsonHead + "Transfer-Encoding: chunked\r\n\r\n" + QByteArray::number(body.size(), 16) + "\r\n"
                         + body + "\r\n0\r\n\r\n");
            else
                s->write(jsonHead + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        });
        APIClient client(server.url());
        client.setTransferLimits(testLimits);
        const auto error = failureOf(client.post(QStringLiteral("/api/v1/probe"), EmptyRequestBody{}, std::nullopt));
        EXPECT_EQ(error.has_value(), c.refused) << c.framing << ' ' << c.size;
        if (error) {
            ASSERT_NE(error->underlying(), nullptr);
            EXPECT_EQ(error->underlying()->code, QNetworkReply::UnknownContentError) << c.framing << ' ' << c.size;
        }
    }
}

// Reads a conversation event stream until it ends or fails; the failure, if any.
QCoro::Task<> readEvents(QCoro::AsyncGenerator<ConversationEvent>* stream, std::optional<APIError>* failed, bool* over)
{
    // The stream and both results belong to the caller and must outlive this coroutine, which uses
    // them after being suspended. `over` is set after a plain end as well as after an APIError, so
    // a waiter can watch that one flag.
    try {
        auto it = co_await stream->begin();
        while (it != stream->end())
            co_await ++it;
    } catch (const APIError& error) {
        *failed = error;
    }
    *over = true;
}

TEST(APIClientMisbehavingServer, AnEventStreamWhoseHeadNeverEndsFailsAtItsHeadDeadline)
{
    const auto endlessHead = [](QTcpSocket* s) {
        s->write("HTTP/1.1 200 OK\r\n");
        repeat(s, 5, "X-Pad: 0123456789\r\n");
    };
    APIClient::TransferLimits limits = testLimits;
    // A stream may rightly stay open long after its head, so the head has a limit apart from those
    // on whole transfers.
    limits.streamHeadDeadline = 300ms;

    RawServer conversationServer(endlessHead);
    APIClient conversationTransport(conversationServer.url());
    conversationTransport.setTransferLimits(limits);
    ConversationAPI conversation(conversationTransport);
    auto stream = conversation.conversationEvents(QStringLiteral("tok"), CancellationToken());
    std::optional<APIError> failed;
    bool over = false;
    // Left running and not awaited: it moves on whenever the loop turns, also while the voice
    // stream below is being waited for.
    auto reading = readEvents(&stream, &failed, &over);

    RawServer voiceServer(endlessHead);
    APIClient voiceTransport(voiceServer.url());
    voiceTransport.setTransferLimits(limits);
    LiveVoiceAPI voice(voiceTransport);
    const auto voiceFailure = failureOf(voice.events(QUuid::createUuid(), QStringLiteral("tok")));

    // The default wait of 60 seconds outlasts the server's cut at 30, so a client without a head
    // deadline would fail on the error code below and not on this wait.
    ASSERT_TRUE(processEventsUntil([&] { return over; }));
    // Timed out by the client, not cut by the server (which gives up after half a minute).
    for (const auto& error : {failed, voiceFailure}) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), APIError::Kind::networkError);
        ASSERT_NE(error->underlying(), nullptr);
        EXPECT_EQ(error->underlying()->code, QNetworkReply::TimeoutError) << error->what();
    }
}

TEST(APIClientMisbehavingServer, RequestsInFlightEndWithTheirClient)
{
    RawServer server([](QTcpSocket*) {}); // reads the request and never answers
    auto transport = std::make_unique<APIClient>(server.url());
    auto conversation = std::make_unique<ConversationAPI>(*transport);

    std::optional<APIError> postFailed;
    bool postOver = false;
    // The lambda object is gone at the end of this statement while the coroutine is still
    // suspended. Everything it needs therefore goes in as a parameter, which the coroutine's frame
    // keeps; a capture would dangle.
    auto posting = [](APIClient& client, std::optional<APIError>* failed, bool* over) -> QCoro::Task<> {
        try {
            co_await client.post(QStringLiteral("/api/v1/probe"), EmptyRequestBody{}, std::nullopt);
        } catch (const APIError& error) {
            *failed = error;
        }
        *over = true;
    }(*transport, &postFailed, &postOver);
    auto stream = conversation->conversationEvents(QStringLiteral("tok"), CancellationToken());
    std::optional<APIError> streamFailed;
    bool streamOver = false;
    auto reading = readEvents(&stream, &streamFailed, &streamOver);
    // Both requests must have reached the server, so that two exchanges are truly open when the
    // client goes.
    ASSERT_TRUE(processEventsUntil([&] { return server.requests == 2; }));

    // No event loop turns between this and the two checks that follow, so the destructor itself
    // has to fail both requests and resume the coroutines that wait on them.
    transport.reset();
    // Ended at once, while everything they use still exists.
    EXPECT_TRUE(postOver);
    EXPECT_TRUE(streamOver);
    for (const auto& error : {postFailed, streamFailed}) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), APIError::Kind::networkError);
    }
    conversation.reset();
    // A few turns of the loop give queued events the chance to run now that the client is gone; a
    // callback that still used it would come up here.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace
} // namespace tessary::test

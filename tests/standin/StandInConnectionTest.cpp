/*
 * Writes hand-built HTTP bytes to an in-process server over real loopback sockets and checks the
 * answers, the closing of the connection and the server's request log. Client and server share one
 * thread, so nothing is answered until a wait loop runs the Qt event loop; sending and then
 * reading at once would find nothing. Most tests set limits on the server first, then open a
 * client, send, wait on a condition and compare the status or the log. The last test runs servers
 * of its own and pushes data at a client that does not read.
 */
#include "StandInBackend/modules/AccountModule.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/TestCertificate.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace tessary::test {
namespace {

// A client that writes raw bytes to the stand-in and keeps whatever comes back.
class RawClient {
public:
    // The kernel completes the handshake for a listening port, so the blocking connect can finish
    // before the server's code has had its turn on this thread.
    explicit RawClient(quint16 port)
    {
        // The lambda holds this object's address, so a client has to stay where it was built.
        // Bytes are only ever appended, which makes the answer count cumulative over the whole
        // connection.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(2000);
    }

    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }

    // Runs the event loop (the server shares this thread) until the condition holds.
    bool waitFor(const std::function<bool()>& condition, int ms = 60000)
    {
        // The condition is tested before the first pass and once more after the loop, so a result
        // that arrives in the last pass still counts. The 10 ms caps one pass of event handling;
        // it is not a sleep.
        QDeadlineTimer deadline(ms);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }
    bool waitForClose(int ms = 60000)
    {
        return waitFor([this] { return closed(); }, ms);
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
    // The trailing space matters: a status line has it, while a request line ends straight after
    // the version.
    int answers() const { return int(received.count("HTTP/1.1 ")); }
    // Reads the first answer only, however many follow. The prefix is 9 bytes long, so "HTTP/1.1
    // 400 ..." gives the three digits at offset 9, and 0 means that no answer has begun.
    int status() const { return received.startsWith("HTTP/1.1 ") ? received.mid(9, 3).toInt() : 0; }

    QTcpSocket socket;
    QByteArray received;
};

class StandInConnection : public StandInFixture { };

TEST_F(StandInConnection, AmbiguousOrMalformedFramingIsRefusedWith400AndTheConnectionCloses)
{
    struct Case {
        const char* name;
        QByteArray request;
    };
    // Two equal lengths are refused although they agree, and a length beside chunked is refused in
    // either order. In the case of the chunk longer than its size, the size says 1, so after "h" a
    // line end is due but "i" comes.
    const Case cases[] = {
        {"negative length", "POST /healthz HTTP/1.1\r\nHost: a\r\nContent-Length: -5\r\n\r\n"},
        {"signed length", "POST /healthz HTTP/1.1\r\nHost: a\r\nContent-Length: +5\r\n\r\nhello"},
        {"two equal lengths", "POST /healthz HTTP/1.1\r\nHost: a\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nhi"},
        {"two lengths", "POST /healthz HTTP/1.1\r\nHost: a\r\nContent-Length: 2\r\nContent-Length: 7\r\n\r\nhi"},
        {"length with chunked",
         "POST /healthz HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"},
        {"chunked with length",
         "POST /healthz HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n"},
        {"length not a number", "POST /healthz HTTP/1.1\r\nHost: a\r\nContent-Length: 1x\r\n\r\nhi"},
        {"unknown coding", "POST /healthz HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n"},
        {"bad chunk size",
         "POST /healthz HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhi\r\n0\r\n\r\n"},
        {"chunk longer than its size",
         "POST /healthz HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nhi\r\n0\r\n\r\n"},
        {"folded header", "GET /healthz HTTP/1.1\r\nHost: a\r\nX-A: 1\r\n continued\r\n\r\n"},
        {"bare line feed in a header", "GET /healthz HTTP/1.1\r\nHost: a\r\nX-A: 1\nContent-Length: 3\r\n\r\n"},
        {"no colon", "GET /healthz HTTP/1.1\r\nHost: a\r\nHost\r\n\r\n"},
        {"relative target", "GET healthz HTTP/1.1\r\nHost: a\r\n\r\n"},
        {"unknown version", "GET /healthz HTTP/2.0\r\n\r\n"},
    };
    for (const Case& c : cases) {
        RawClient client(baseUrl.port());
        client.send(c.request);
        EXPECT_TRUE(client.waitForClose()) << c.name;
        EXPECT_EQ(client.status(), 400) << c.name << ": " << client.received.constData();
        // Several cases leave bytes behind, such as the "hi" after two lengths. Exactly one answer
        // shows that the leftovers were not parsed as another request.
        EXPECT_EQ(client.answers(), 1) << c.name;
    }
    EXPECT_TRUE(server->requests().isEmpty()) << "nothing refused reaches the routes or the log";
}

TEST_F(StandInConnection, ChunkedBodiesAndKeptAliveConnectionsServeEveryRequest)
{
    RawClient client(baseUrl.port());
    // One write carries two requests. The first body is 5 + 6 bytes, "hello" and " world"; the
    // capital in Chunked, the note after the size and the trailer must all be accepted. The
    // trailer has to be consumed as well, or the second request would be read from the wrong byte.
    client.send("GET /healthz HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: Chunked\r\n\r\n"
                "5;note=x\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: 1\r\n\r\n"
                "GET /healthz?second=1 HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(client.waitFor([&] { return client.answers() == 2; })) << client.received.constData();
    EXPECT_EQ(client.status(), 200);
    EXPECT_FALSE(client.closed());
    const auto log = server->requests();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].body, "hello world");
    EXPECT_EQ(log[1].target, "/healthz?second=1");

    client.send("GET /healthz HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(client.waitForClose());
    // The third answer came over the same connection as the first two, since the count covers
    // everything this client received.
    EXPECT_EQ(client.answers(), 3);
}

TEST_F(StandInConnection, OversizedHeadsAndBodiesAreRefusedBeforeTheyAreRead)
{
    standin::ConnectionLimits limits;
    limits.maxHeadBytes = 1024;
    limits.maxBodyBytes = 4096;
    server->setConnectionLimits(limits);
    struct Case {
        const char* name;
        QByteArray request;
        int status;
    };
    // The endless head has no blank line, so it must be refused while still incomplete. The
    // declared body is refused on its length alone, as no body byte is sent. The chunks are 0x800
    // = 2048 bytes each, so two reach exactly 4096 and the final size line announces byte 4097,
    // which never follows.
    const Case cases[] = {
        {"long head", "GET /healthz HTTP/1.1\r\nHost: a\r\nX-Pad: " + QByteArray(2000, 'a') + "\r\n\r\n", 431},
        {"endless head", "GET /healthz HTTP/1.1\r\nHost: a\r\n" + QByteArray(2000, 'a'), 431},
        {"declared body", "POST /healthz HTTP/1.1\r\nHost: a\r\nContent-Length: 5000\r\n\r\n", 413},
        {"chunked body",
         "POST /healthz HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n800\r\n" + QByteArray(0x800, 'b')
             + "\r\n800\r\n" + QByteArray(0x800, 'b') + "\r\n1\r\n",
         413},
    };
    for (const Case& c : cases) {
        RawClient client(baseUrl.port());
        client.send(c.request);
        EXPECT_TRUE(client.waitForClose()) << c.name;
        EXPECT_EQ(client.status(), c.status) << c.name;
    }
    RawClient fits(baseUrl.port());
    // A body of exactly 4096 bytes is still allowed. The 405 comes from the route, which takes GET
    // but not POST, so the request passed the size check.
    fits.send("POST /healthz HTTP/1.1\r\nHost: a\r\nContent-Length: 4096\r\n\r\n" + QByteArray(4096, 'c'));
    ASSERT_TRUE(fits.waitFor([&] { return fits.answers() == 1; }));
    EXPECT_EQ(fits.status(), 405);
}

TEST_F(StandInConnection, IdleAndSlowConnectionsAreClosedButAnOpenEventStreamIsNot)
{
    standin::ConnectionLimits limits;
    limits.idleTimeoutMs = 200;
    limits.headerTimeoutMs = 400;
    server->setConnectionLimits(limits);

    // Nothing was asked, so the idle limit closes the connection without sending a status.
    RawClient silent(baseUrl.port());
    EXPECT_TRUE(silent.waitForClose());
    EXPECT_TRUE(silent.received.isEmpty());

    RawClient afterAnswer(baseUrl.port());
    afterAnswer.send("GET /healthz HTTP/1.1\r\nHost: a\r\n\r\n");
    EXPECT_TRUE(afterAnswer.waitForClose());
    EXPECT_EQ(afterAnswer.answers(), 1);

    // One header byte every 50 ms keeps the connection busy but its head never completes.
    RawClient slow(baseUrl.port());
    slow.send("GET /healthz HTTP/1.1\r\nHost: a\r\nX-Slow: ");
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&slow] { slow.send("a"); });
    // A byte every 50 ms stays well inside the 200 ms idle limit, which leaves the 400 ms head
    // limit to end the connection after about eight bytes.
    drip.start(50);
    // 408 is the head's own deadline: the idle limit would close without a word.
    EXPECT_TRUE(slow.waitForClose());
    EXPECT_EQ(slow.status(), 408);
    // The later waits run the same event loop, so a running timer would go on writing to the
    // closed client.
    drip.stop();

    // A delayed answer and an open event stream owe the client something: no idle limit.
    server->script("GET", QStringLiteral("/healthz"), standin::Scripted{.delayMs = 500});
    RawClient delayed(baseUrl.port());
    delayed.send("GET /healthz HTTP/1.1\r\nHost: a\r\n\r\n");
    // The 500 ms delay outlasts both limits. Stopping on a close as well lets a failure show at
    // once instead of after the full minute.
    ASSERT_TRUE(delayed.waitFor([&] { return delayed.answers() == 1 || delayed.closed(); }));
    EXPECT_EQ(delayed.status(), 200);

    const QString token = server->accounts().signIn(QStringLiteral("+15550190"));
    RawClient stream(baseUrl.port());
    stream.send("GET /api/v1/conversations/events HTTP/1.1\r\nHost: a\r\nAuthorization: Bearer " + token.toUtf8()
                + "\r\n\r\n");
    ASSERT_TRUE(stream.waitFor([&] { return stream.received.contains("ready"); }));
    // Here the wait is meant to run out: 700 ms is longer than both the 200 ms and the 400 ms
    // limit.
    EXPECT_FALSE(stream.waitFor([&] { return stream.closed(); }, 700));
}

TEST_F(StandInConnection, TheRequestLogKeepsTheNewestWithinItsCountAndBytes)
{
    server->setRequestLogLimits({.maxRequests = 3, .maxBytes = 4096});
    RawClient client(baseUrl.port());
    for (int i = 0; i < 5; ++i)
        client.send("GET /healthz?n=" + QByteArray::number(i) + " HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_TRUE(client.waitFor([&] { return client.answers() == 5; }));
    auto log = server->requests();
    ASSERT_EQ(log.size(), 3);
    // Requests 0 to 4 were sent and three are kept, oldest first, so the log holds 2, 3 and 4.
    EXPECT_EQ(log[0].target, "/healthz?n=2");
    EXPECT_EQ(log[2].target, "/healthz?n=4");

    // A body larger than the whole budget is kept cut, with its size, and pushes the rest out.
    client.send("POST /healthz HTTP/1.1\r\nHost: a\r\nContent-Length: 10000\r\n\r\n" + QByteArray(10000, 'x'));
    ASSERT_TRUE(client.waitFor([&] { return client.answers() == 6; }));
    log = server->requests();
    ASSERT_EQ(log.size(), 1);
    // The recorded size is that of the body as sent, while the stored bytes are only a beginning
    // of it that fits the 4096 byte budget.
    EXPECT_EQ(log[0].bodySize, 10000);
    EXPECT_LT(log[0].body.size(), 4096);
    EXPECT_TRUE(QByteArray(10000, 'x').startsWith(log[0].body));

    client.send("GET /healthz?last HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_TRUE(client.waitFor([&] { return client.answers() == 7; }));
    log = server->requests();
    // The cut entry must give way even though the count limit of three would allow both.
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].target, "/healthz?last");
}

TEST_F(StandInConnection, EachRequestWaitsForTheAnswerBeforeItAndNoneFollowsAClose)
{
    const QString token = server->accounts().signIn(QStringLiteral("+15550191"));
    // Behind an open event stream: never answered inside it.
    RawClient behindStream(baseUrl.port());
    behindStream.send("GET /api/v1/conversations/events HTTP/1.1\r\nHost: a\r\nAuthorization: Bearer " + token.toUtf8()
                      + "\r\n\r\nGET /healthz?behind HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_TRUE(behindStream.waitFor([&] { return behindStream.received.contains("ready"); }));
    // The absence of an answer gives no condition to wait for, so the server gets a number of
    // passes in which it could wrongly send one.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(behindStream.answers(), 1) << behindStream.received.constData();
    // The count sees only status lines; this also looks for answer text placed inside the stream.
    EXPECT_FALSE(behindStream.received.contains("\"ok\""));

    struct Case {
        const char* name;
        QByteArray first;
    };
    // Each first request ends the connection by itself. Under HTTP/1.0 that holds even when the
    // client asks to keep it alive.
    const Case cases[] = {
        {"Connection: close", "GET /healthz?first HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"},
        {"HTTP/1.0", "GET /healthz?first HTTP/1.0\r\nHost: a\r\n\r\n"},
        {"HTTP/1.0 asking to keep alive", "GET /healthz?first HTTP/1.0\r\nHost: a\r\nConnection: keep-alive\r\n\r\n"},
    };
    for (const Case& c : cases) {
        // Earlier requests are still in the log, and the size check below must count this case
        // alone.
        server->clearRequests();
        RawClient client(baseUrl.port());
        // Both requests go out in one write, so the second does not depend on the client seeing
        // the first answer.
        client.send(c.first + "GET /healthz?second HTTP/1.1\r\nHost: a\r\n\r\n");
        EXPECT_TRUE(client.waitForClose()) << c.name;
        EXPECT_EQ(client.answers(), 1) << c.name;
        EXPECT_TRUE(client.received.contains("Connection: close")) << c.name;
        ASSERT_EQ(server->requests().size(), 1) << c.name;
        EXPECT_EQ(server->requests()[0].target, "/healthz?first") << c.name;
    }
}

TEST_F(StandInConnection, ARequestNeedsExactlyOneHost)
{
    // None and two are both wrong, and HTTP/1.0 gets no exemption.
    const QByteArray cases[] = {
        "GET /healthz HTTP/1.1\r\n\r\n",
        "GET /healthz HTTP/1.0\r\n\r\n",
        "GET /healthz HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n",
    };
    for (const QByteArray& request : cases) {
        RawClient client(baseUrl.port());
        client.send(request);
        EXPECT_TRUE(client.waitForClose()) << request.constData();
        EXPECT_EQ(client.status(), 400) << request.constData();
    }
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(StandInConnection, BodiesAreBoundedTogetherAndInTime)
{
    standin::ConnectionLimits limits;
    limits.bodyTimeoutMs = 300;
    server->setConnectionLimits(limits);
    server->setTotalBodyLimit(10000);

    // Two bodies arriving at once share one budget: the one that would pass it is refused.
    RawClient first(baseUrl.port());
    // One body of 9000 bytes fits the budget of 10000. A second does not, whether counted as
    // declared (18000) or as sent so far (12000).
    first.send("POST /healthz HTTP/1.1\r\nHost: a\r\nContent-Length: 9000\r\n\r\n" + QByteArray(6000, 'a'));
    RawClient second(baseUrl.port());
    // The server takes the first body in before the second arrives.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    second.send("POST /healthz HTTP/1.1\r\nHost: a\r\nContent-Length: 9000\r\n\r\n" + QByteArray(6000, 'b'));
    EXPECT_TRUE(second.waitForClose());
    EXPECT_EQ(second.status(), 503);
    // The first finishes its body within the budget; its answer is the route's.
    first.send(QByteArray(3000, 'a'));
    ASSERT_TRUE(first.waitFor([&] { return first.answers() == 1; }));
    EXPECT_EQ(first.status(), 405);

    // A body that trickles in is refused at its deadline.
    RawClient slow(baseUrl.port());
    // At one byte every 50 ms the 1000 bytes would take about 50 seconds, far beyond the 300 ms
    // allowed for a body.
    slow.send("POST /healthz HTTP/1.1\r\nHost: a\r\nContent-Length: 1000\r\n\r\n");
    // Declared after the client it writes to, so it is destroyed first and its lambda never meets
    // a dead client.
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&slow] { slow.send("a"); });
    drip.start(50);
    EXPECT_TRUE(slow.waitForClose());
    EXPECT_EQ(slow.status(), 408);
}

TEST_F(StandInConnection, AnEventStreamNobodyReadsDropsItsClient)
{
    const std::optional<TestCertificate> certificate = TestCertificate::make();
    ASSERT_TRUE(certificate) << "openssl could not make a certificate";
    // Over TLS the socket encrypts what it is given at once: the bytes wait encrypted, where a
    // count of the plain ones never sees them.
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "tls" : "plain");
        standin::StandInServer flooding;
        ASSERT_NE(tls ? flooding.listenLoopbackTls(certificate->server()) : flooding.listenLoopback(), 0);
        standin::ConnectionLimits limits;
        limits.maxUnsentBytes = 256 * 1024;
        flooding.setConnectionLimits(limits);
        // Declared after the server, so the writer is released before the server goes.
        std::shared_ptr<standin::StreamWriter> flood;
        flooding.streamRoute("GET", QStringLiteral("/flood"),
                             [&flood](const standin::Request&, std::shared_ptr<standin::StreamWriter> w) {
                                 w->begin(200,
                                          {qMakePair(QByteArray("Content-Type"), QByteArray("text/event-stream"))});
                                 // Keeping the writer lets the test go on writing to the stream
                                 // after the handler has returned.
                                 flood = std::move(w);
                             });
        // A client that stops reading at once: the system's buffers fill, then the server's.
        QSslSocket reader;
        reader.setSslConfiguration(certificate->client());
        // Qt stops taking bytes from the system once this buffer is full; a size of 0 would mean
        // no limit.
        reader.setReadBufferSize(1);
        if (tls)
            reader.connectToHostEncrypted(QStringLiteral("127.0.0.1"), flooding.baseUrl().port());
        else
            reader.connectToHost(QHostAddress::LocalHost, flooding.baseUrl().port());
        QDeadlineTimer deadline(60000);
        // Over TLS a connected socket is not enough: the handshake must finish too, and the
        // server's half of it needs this event loop.
        while (!(tls ? reader.isEncrypted() : reader.state() == QAbstractSocket::ConnectedState)
               && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        reader.write("GET /flood HTTP/1.1\r\nHost: a\r\n\r\n");
        reader.flush();
        while (!flood && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(flood);
        // The limit of 256 KiB equals four chunks, while the loop may write 4096 of them, 256 MiB
        // in all, before it gives up.
        const QByteArray chunk(64 * 1024, 'x');
        int written = 0;
        // Far more than the system's buffers hold; an unbounded server would keep every byte.
        while (flood->isOpen() && written < 4096) {
            flood->write(chunk);
            ++written;
            // Gives the server's socket a turn to send, so that what piles up is what the client
            // did not take.
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(flood->isOpen()) << written << " chunks held for a client that reads nothing";
        flood.reset();
    }
}

} // namespace
} // namespace tessary::test

/*
 * Checks that the conversation event stream hands out events one by one even when several arrive
 * in a single read, and that cancelling between two of them ends it. OneChunkEventServer sends all
 * events in one write, read() consumes the generator and records what it sees in a Reading, and
 * the test runs the event loop until that Reading says the stream ended or failed. The server
 * never finishes its response, so both tests rely on cancelling to end the stream.
 */
#include "tests/app/api/APIClientFixture.h"

#include <QCoroAsyncGenerator>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace tessary::test {
namespace {

// A raw server that answers the event stream with all of `events` in one write, so the
// client reads them as one chunk, and then keeps the connection open.
class OneChunkEventServer : public QObject {
public:
    explicit OneChunkEventServer(QByteArray events) : events_(std::move(events))
    {
        // No port is given, so the system picks a free one; url() asks the server for it
        // afterwards.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            socket_ = server_.nextPendingConnection();
            connect(socket_, &QTcpSocket::readyRead, this, [this] {
                // One request may arrive in several reads. The exchange lets the first through and
                // turns later ones away, so the response is written once.
                if (std::exchange(answered_, true))
                    return;
                socket_->readAll();
                // The chunk size is written in hexadecimal: the 62 bytes of kThreeEvents are
                // announced as 3e. No zero-length chunk follows, which is what leaves the response
                // open.
                socket_->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n"
                    + QByteArray::number(events_.size(), 16) + "\r\n" + events_ + "\r\n");
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())); }

private:
    QByteArray events_;
    QTcpServer server_;
    // Not owned here: the server owns its sockets, and the QPointer turns null when the socket is
    // deleted.
    QPointer<QTcpSocket> socket_;
    bool answered_ = false;
};

struct Reading {
    std::vector<QString> types;
    bool ended = false;
    bool failed = false;
};

// Reads until the stream ends; cancels `cancel` once `cancelAfter` events have arrived.
QCoro::Task<> read(QCoro::AsyncGenerator<ConversationEvent>* stream, Reading* reading, CancellationToken cancel,
                   std::size_t cancelAfter)
{
    // `stream` and `reading` point at the test's locals, which must outlive this coroutine.
    // `cancel` is a copy that shares its state with the token given to the stream.
    try {
        auto it = co_await stream->begin();
        while (it != stream->end()) {
            reading->types.push_back((*it).type);
            // Cancelling comes before the next event is asked for, at a moment when the rest of
            // the chunk may already be waiting in the client.
            if (reading->types.size() == cancelAfter)
                cancel.cancel();
            co_await ++it;
        }
        // Reached after cancelling too: a cancelled stream ends normally instead of throwing.
        reading->ended = true;
    } catch (...) {
        reading->failed = true;
    }
}

// The middle event ends its lines with CRLF and the others with LF, so both forms of blank line
// have to separate events.
const QByteArray kThreeEvents = "data: {\"type\":\"a\"}\n\ndata: {\"type\":\"b\"}\r\n\r\ndata: {\"type\":\"c\"}\n\n";

TEST(ConversationEventStream, EveryEventOfOneChunkArrivesInOrder)
{
    OneChunkEventServer server(kThreeEvents);
    APIClient transport(server.url());
    ConversationAPI client(transport);
    CancellationToken cancel;
    auto stream = client.conversationEvents(QStringLiteral("tok"), cancel);
    Reading reading;
    auto task = read(&stream, &reading, cancel, 3);
    ASSERT_TRUE(processEventsUntil([&] { return reading.ended || reading.failed; }));
    EXPECT_EQ(reading.types, (std::vector<QString>{"a", "b", "c"}));
    EXPECT_TRUE(reading.ended);
}

TEST(ConversationEventStream, CancellingBetweenEventsOfOneChunkDeliversNoMore)
{
    OneChunkEventServer server(kThreeEvents);
    APIClient transport(server.url());
    ConversationAPI client(transport);
    CancellationToken cancel;
    auto stream = client.conversationEvents(QStringLiteral("tok"), cancel);
    Reading reading;
    auto task = read(&stream, &reading, cancel, 1);
    ASSERT_TRUE(processEventsUntil([&] { return reading.ended || reading.failed; }));
    // "b" and "c" came in the same chunk as "a" but must not be delivered once the token is
    // cancelled.
    EXPECT_EQ(reading.types, std::vector<QString>{"a"});
    EXPECT_TRUE(reading.ended);
    EXPECT_FALSE(reading.failed);
}

} // namespace
} // namespace tessary::test

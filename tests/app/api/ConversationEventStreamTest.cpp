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
    explicit OneChunkEventServer(QByteArray events) : m_events(std::move(events))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            connect(m_socket, &QTcpSocket::readyRead, this, [this] {
                if (std::exchange(m_answered, true))
                    return;
                m_socket->readAll();
                m_socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n"
                    + QByteArray::number(m_events.size(), 16) + "\r\n" + m_events + "\r\n");
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

private:
    QByteArray m_events;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
    bool m_answered = false;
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
    try {
        auto it = co_await stream->begin();
        while (it != stream->end()) {
            reading->types.push_back((*it).type);
            if (reading->types.size() == cancelAfter)
                cancel.cancel();
            co_await ++it;
        }
        reading->ended = true;
    } catch (...) {
        reading->failed = true;
    }
}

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
    EXPECT_EQ(reading.types, std::vector<QString>{"a"});
    EXPECT_TRUE(reading.ended);
    EXPECT_FALSE(reading.failed);
}

} // namespace
} // namespace tessary::test

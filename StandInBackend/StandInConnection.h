#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTimer>

#include <functional>

class QTcpSocket;

namespace tessary::standin {

// How much a client may send and how long it may take; the defaults suit the application,
// tests shrink them.
struct ConnectionLimits {
    int idleTimeoutMs = 30000;            // no byte in or out while no answer is owed
    int headerTimeoutMs = 10000;          // from a request's first byte to the end of its head
    qsizetype maxHeadBytes = 64 * 1024;   // request line and headers (and a chunked body's trailer)
    qsizetype maxBodyBytes = 64 * 1024 * 1024;
};

// One request as read off the wire.
struct RawRequest {
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// One client connection: reads HTTP/1.1 requests off the socket, refuses ambiguous framing
// with 400 and oversized requests with 413/431, and closes connections that idle or send
// their head too slowly. Lives as the socket's child.
class StandInConnection : public QObject {
    Q_OBJECT
public:
    using RequestSink = std::function<void(RawRequest)>;

    StandInConnection(QTcpSocket* socket, const ConnectionLimits& limits, RequestSink sink);

    // The connection of a socket, if it was accepted by the stand-in.
    static StandInConnection* of(QTcpSocket* socket);

    // Counts answers owed on this connection; the idle limit applies only while none is.
    void answerStarted();
    void answerEnded();

private:
    enum class Stage { head, body, chunkSize, chunkData, chunkEnd, trailer };

    void readAvailable();
    // Each consumes what it can from m_buffer; false when it needs more bytes or refused.
    bool readHead();
    bool readBody();
    bool readChunkSize();
    bool readChunkData();
    bool readChunkEnd();
    bool readTrailer();
    void deliver();
    void refuse(int status, const QByteArray& reason);
    void finishRefusal();
    void updateIdleTimer();

    QTcpSocket* m_socket;
    ConnectionLimits m_limits;
    RequestSink m_sink;
    QTimer m_idle;
    QTimer m_header;
    QByteArray m_buffer;
    Stage m_stage = Stage::head;
    RawRequest m_request;
    qint64 m_remaining = 0; // body or chunk bytes still to come
    bool m_closeAfterAnswer = false;
    bool m_refused = false;
    bool m_shutDown = false;
    int m_owed = 0;
};

} // namespace tessary::standin

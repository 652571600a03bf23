#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTimer>

#include "StandInBackend/HTTPRequestReader.h"

#include <functional>

class QTcpSocket;

namespace tessary::standin {

// How much a client may send and how long it may take; the defaults suit the application,
// tests shrink them.
struct ConnectionLimits {
    int idleTimeoutMs = 30000; // no byte in or out while no answer is owed
    int headerTimeoutMs = 10000; // from a request's first byte to the end of its head
    int bodyTimeoutMs = 60000; // from the end of a head to the end of its body
    qsizetype maxHeadBytes = 64 * 1024; // request line and headers (and a chunked body's trailer)
    qsizetype maxBodyBytes = 64 * 1024 * 1024;
    // Answer bytes the client has not taken yet: beyond this no further request is read, and an
    // event stream that would grow past it drops the client.
    qsizetype maxUnsentBytes = 4 * 1024 * 1024;
};

// Answer bytes a socket still holds for its client. A TLS socket encrypts what it is given at
// once, so its plain count stays near zero: the encrypted bytes are what wait.
qint64 unsentBytes(const QTcpSocket* socket);

// The request bodies every connection holds in memory together, bounded as one.
class BodyBudget {
public:
    explicit BodyBudget(qint64 limit) : limit_(limit) { }
    bool take(qint64 bytes)
    {
        if (used_ + bytes > limit_)
            return false;
        used_ += bytes;
        return true;
    }
    void give(qint64 bytes) { used_ -= bytes; }
    qint64 used() const { return used_; }
    void setLimit(qint64 limit) { limit_ = limit; }

private:
    qint64 limit_;
    qint64 used_ = 0;
};

// One client connection: reads HTTP/1.1 requests off the socket one at a time with an
// HTTPRequestReader (the next is read only once the previous one is answered, so nothing is ever
// answered inside an open stream), refuses bodies beyond the shared budget with 503, and closes
// connections that idle or send their head or body too slowly. After a request that asks to close (or any HTTP/1.0 request) nothing more is
// read. Lives as the socket's child.
class StandInConnection : public QObject {
    Q_OBJECT
public:
    using RequestSink = std::function<void(RawRequest)>;

    StandInConnection(QTcpSocket* socket, const ConnectionLimits& limits, BodyBudget& budget, RequestSink sink);
    ~StandInConnection() override;

    // The connection of a socket, if it was accepted by the stand-in.
    static StandInConnection* of(QTcpSocket* socket);

    // Counts answers owed on this connection; the idle limit applies only while none is.
    void answerStarted();
    void answerEnded();
    // Whether the connection closes once the current answer is given.
    bool closesAfterAnswer() const { return closeAfterAnswer_; }
    const ConnectionLimits& limits() const { return limits_; }

private:
    void readAvailable();
    // Whether the next request may be read: none is being answered and the client keeps up.
    bool mayRead() const;
    void resumeLater();
    // Holds `bytes` more of a body in memory; false when the budget is spent.
    bool holdBody(qsizetype bytes);
    void releaseBody();
    void deliver(RawRequest request);
    void refuse(int status, const QByteArray& reason);
    void finishRefusal();
    void updateIdleTimer();

    QTcpSocket* socket_;
    ConnectionLimits limits_;
    RequestSink sink_;
    BodyBudget& budget_;
    QTimer idle_;
    QTimer header_;
    QTimer body_;
    HTTPRequestReader reader_;
    qint64 held_ = 0; // body bytes taken from the budget
    bool resumePending_ = false;
    bool closeAfterAnswer_ = false;
    bool refused_ = false;
    bool shutDown_ = false;
    int owed_ = 0;
};

} // namespace tessary::standin

#include "StandInBackend/StandInConnection.h"

#include "StandInBackend/StandInServer.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <sys/socket.h>

namespace tessary::standin {

qint64 unsentBytes(const QTcpSocket* socket)
{
    const auto* tls = qobject_cast<const QSslSocket*>(socket);
    return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

StandInConnection::StandInConnection(QTcpSocket* socket, const ConnectionLimits& limits, BodyBudget& budget,
                                     RequestSink sink)
    : QObject(socket), socket_(socket), limits_(limits), sink_(std::move(sink)), budget_(budget),
      reader_({limits.maxHeadBytes, limits.maxBodyBytes})
{
    // What waits unread on the socket is bounded too: the system's buffers hold the rest.
    socket_->setReadBufferSize(std::max<qsizetype>(limits_.maxHeadBytes, 64 * 1024));
    idle_.setSingleShot(true);
    idle_.setInterval(limits_.idleTimeoutMs);
    header_.setSingleShot(true);
    header_.setInterval(limits_.headerTimeoutMs);
    body_.setSingleShot(true);
    body_.setInterval(limits_.bodyTimeoutMs);
    connect(&idle_, &QTimer::timeout, this, [this] { socket_->disconnectFromHost(); });
    connect(&header_, &QTimer::timeout, this, [this] { refuse(408, "The request head took too long."); });
    connect(&body_, &QTimer::timeout, this, [this] { refuse(408, "The request body took too long."); });
    connect(socket_, &QTcpSocket::readyRead, this, &StandInConnection::readAvailable);
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
        if (refused_)
            finishRefusal();
        else if (mayRead() && socket_->bytesAvailable() + reader_.buffered() > 0)
            resumeLater();
        updateIdleTimer();
    });
    updateIdleTimer();
}

StandInConnection::~StandInConnection()
{
    releaseBody();
}

StandInConnection* StandInConnection::of(QTcpSocket* socket)
{
    return socket ? socket->findChild<StandInConnection*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void StandInConnection::answerStarted()
{
    // A request read behind this one waits without a clock until this answer is given.
    header_.stop();
    ++owed_;
    updateIdleTimer();
}

void StandInConnection::answerEnded()
{
    if (owed_ > 0)
        --owed_;
    if (owed_ == 0 && closeAfterAnswer_)
        socket_->disconnectFromHost();
    else if (owed_ == 0)
        resumeLater(); // a request that waited behind this answer
    updateIdleTimer();
}

bool StandInConnection::mayRead() const
{
    return owed_ == 0 && unsentBytes(socket_) <= limits_.maxUnsentBytes;
}

void StandInConnection::resumeLater()
{
    // Queued: an answer often ends inside the reading loop that delivered its request.
    if (std::exchange(resumePending_, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            resumePending_ = false;
            readAvailable();
        },
        Qt::QueuedConnection);
}

bool StandInConnection::holdBody(qsizetype bytes)
{
    if (!budget_.take(bytes))
        return false;
    held_ += bytes;
    return true;
}

void StandInConnection::releaseBody()
{
    budget_.give(held_);
    held_ = 0;
}

void StandInConnection::updateIdleTimer()
{
    // An open event stream may stay quiet for as long as it likes; a refused client gets the
    // idle time to read its answer.
    if ((owed_ == 0 || refused_) && socket_->state() == QAbstractSocket::ConnectedState)
        idle_.start();
    else
        idle_.stop();
}

void StandInConnection::readAvailable()
{
    if (refused_ || reader_.stage() == HTTPRequestReader::Stage::closing) {
        socket_->readAll();
        return;
    }
    // The next request waits (in the socket's bounded buffer) until this one is answered and
    // the client has taken most of what it was sent.
    if (!mayRead())
        return;
    const QByteArray incoming = socket_->readAll();
    reader_.append(incoming);
    if (reader_.buffered() == 0)
        return;
    updateIdleTimer();

    while (!refused_ && reader_.stage() != HTTPRequestReader::Stage::closing && mayRead()) {
        // The head has its time from its first byte, the body from the end of the head.
        if (reader_.stage() == HTTPRequestReader::Stage::head && reader_.buffered() > 0 && !header_.isActive())
            header_.start();
        const auto progress = reader_.next([this](qsizetype bytes) { return holdBody(bytes); });
        if (reader_.stage() == HTTPRequestReader::Stage::body && header_.isActive()) {
            header_.stop();
            body_.start();
        }
        if (progress == HTTPRequestReader::Progress::refused) {
            refuse(reader_.refusal().status, reader_.refusal().reason);
            return;
        }
        if (progress == HTTPRequestReader::Progress::needMore)
            return;
        deliver(reader_.takeRequest());
    }
}

void StandInConnection::deliver(RawRequest request)
{
    header_.stop();
    body_.stop();
    releaseBody(); // the body leaves the connection with its request
    closeAfterAnswer_ = reader_.closesAfterRequest();
    sink_(std::move(request));
}

void StandInConnection::refuse(int status, const QByteArray& reason)
{
    refused_ = true;
    header_.stop();
    body_.stop();
    releaseBody();
    Response response = Response::error(status, QString::fromLatin1(reason));
    response.headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
    writeResponse(socket_, response);
    socket_->flush();
    finishRefusal();
    updateIdleTimer();
}

void StandInConnection::finishRefusal()
{
    // Closing outright while the client still sends would reset the connection and could
    // discard the answer before it is read: send our end, then drain until the client closes.
    if (shutDown_ || unsentBytes(socket_) > 0)
        return;
    shutDown_ = true;
    ::shutdown(int(socket_->socketDescriptor()), SHUT_WR);
}

} // namespace tessary::standin

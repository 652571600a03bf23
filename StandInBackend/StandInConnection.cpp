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
    : QObject(socket), m_socket(socket), m_limits(limits), m_sink(std::move(sink)), m_budget(budget),
      m_reader({limits.maxHeadBytes, limits.maxBodyBytes})
{
    // What waits unread on the socket is bounded too: the system's buffers hold the rest.
    m_socket->setReadBufferSize(std::max<qsizetype>(m_limits.maxHeadBytes, 64 * 1024));
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_limits.idleTimeoutMs);
    m_header.setSingleShot(true);
    m_header.setInterval(m_limits.headerTimeoutMs);
    m_body.setSingleShot(true);
    m_body.setInterval(m_limits.bodyTimeoutMs);
    connect(&m_idle, &QTimer::timeout, this, [this] { m_socket->disconnectFromHost(); });
    connect(&m_header, &QTimer::timeout, this, [this] { refuse(408, "The request head took too long."); });
    connect(&m_body, &QTimer::timeout, this, [this] { refuse(408, "The request body took too long."); });
    connect(m_socket, &QTcpSocket::readyRead, this, &StandInConnection::readAvailable);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_refused)
            finishRefusal();
        else if (mayRead() && m_socket->bytesAvailable() + m_reader.buffered() > 0)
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
    m_header.stop();
    ++m_owed;
    updateIdleTimer();
}

void StandInConnection::answerEnded()
{
    if (m_owed > 0)
        --m_owed;
    if (m_owed == 0 && m_closeAfterAnswer)
        m_socket->disconnectFromHost();
    else if (m_owed == 0)
        resumeLater(); // a request that waited behind this answer
    updateIdleTimer();
}

bool StandInConnection::mayRead() const
{
    return m_owed == 0 && unsentBytes(m_socket) <= m_limits.maxUnsentBytes;
}

void StandInConnection::resumeLater()
{
    // Queued: an answer often ends inside the reading loop that delivered its request.
    if (std::exchange(m_resumePending, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_resumePending = false;
            readAvailable();
        },
        Qt::QueuedConnection);
}

bool StandInConnection::holdBody(qsizetype bytes)
{
    if (!m_budget.take(bytes))
        return false;
    m_held += bytes;
    return true;
}

void StandInConnection::releaseBody()
{
    m_budget.give(m_held);
    m_held = 0;
}

void StandInConnection::updateIdleTimer()
{
    // An open event stream may stay quiet for as long as it likes; a refused client gets the
    // idle time to read its answer.
    if ((m_owed == 0 || m_refused) && m_socket->state() == QAbstractSocket::ConnectedState)
        m_idle.start();
    else
        m_idle.stop();
}

void StandInConnection::readAvailable()
{
    if (m_refused || m_reader.stage() == HTTPRequestReader::Stage::closing) {
        m_socket->readAll();
        return;
    }
    // The next request waits (in the socket's bounded buffer) until this one is answered and
    // the client has taken most of what it was sent.
    if (!mayRead())
        return;
    const QByteArray incoming = m_socket->readAll();
    m_reader.append(incoming);
    if (m_reader.buffered() == 0)
        return;
    updateIdleTimer();

    while (!m_refused && m_reader.stage() != HTTPRequestReader::Stage::closing && mayRead()) {
        // The head has its time from its first byte, the body from the end of the head.
        if (m_reader.stage() == HTTPRequestReader::Stage::head && m_reader.buffered() > 0 && !m_header.isActive())
            m_header.start();
        const auto progress = m_reader.next([this](qsizetype bytes) { return holdBody(bytes); });
        if (m_reader.stage() == HTTPRequestReader::Stage::body && m_header.isActive()) {
            m_header.stop();
            m_body.start();
        }
        if (progress == HTTPRequestReader::Progress::refused) {
            refuse(m_reader.refusal().status, m_reader.refusal().reason);
            return;
        }
        if (progress == HTTPRequestReader::Progress::needMore)
            return;
        deliver(m_reader.takeRequest());
    }
}

void StandInConnection::deliver(RawRequest request)
{
    m_header.stop();
    m_body.stop();
    releaseBody(); // the body leaves the connection with its request
    m_closeAfterAnswer = m_reader.closesAfterRequest();
    m_sink(std::move(request));
}

void StandInConnection::refuse(int status, const QByteArray& reason)
{
    m_refused = true;
    m_header.stop();
    m_body.stop();
    releaseBody();
    Response response = Response::error(status, QString::fromLatin1(reason));
    response.headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
    writeResponse(m_socket, response);
    m_socket->flush();
    finishRefusal();
    updateIdleTimer();
}

void StandInConnection::finishRefusal()
{
    // Closing outright while the client still sends would reset the connection and could
    // discard the answer before it is read: send our end, then drain until the client closes.
    if (m_shutDown || unsentBytes(m_socket) > 0)
        return;
    m_shutDown = true;
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
}

} // namespace tessary::standin

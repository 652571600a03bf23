#include "StandInBackend/StandInConnection.h"

#include "StandInBackend/StandInServer.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <sys/socket.h>

namespace tessary::standin {
namespace {

constexpr qsizetype kMaxChunkLine = 1024;

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

// Field values: visible characters, spaces and tabs, and bytes of UTF-8; no other control.
bool isFieldValue(QByteArrayView text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

bool isTarget(QByteArrayView text)
{
    if (!text.startsWith('/'))
        return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f)
            return false;
    }
    return true;
}

// Digits only, no sign, no more than fit comfortably in 64 bits.
std::optional<qint64> decimal(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<qint64> hexadecimal(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

bool hasToken(const QByteArray& list, QByteArrayView token)
{
    for (const QByteArray& item : list.split(','))
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

qint64 unsentBytes(const QTcpSocket* socket)
{
    const auto* tls = qobject_cast<const QSslSocket*>(socket);
    return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

StandInConnection::StandInConnection(QTcpSocket* socket, const ConnectionLimits& limits, BodyBudget& budget,
                                     RequestSink sink)
    : QObject(socket), m_socket(socket), m_limits(limits), m_sink(std::move(sink)), m_budget(budget)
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
        else if (mayRead() && m_socket->bytesAvailable() + m_buffer.size() > 0)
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
    QMetaObject::invokeMethod(this, [this] {
        m_resumePending = false;
        readAvailable();
    }, Qt::QueuedConnection);
}

bool StandInConnection::holdBody(qsizetype bytes)
{
    if (!m_budget.take(bytes)) {
        refuse(503, "Too many request bodies are arriving at once.");
        return false;
    }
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
    if (m_refused || m_stage == Stage::closing) {
        m_socket->readAll();
        return;
    }
    // The next request waits (in the socket's bounded buffer) until this one is answered and
    // the client has taken most of what it was sent.
    if (!mayRead())
        return;
    const QByteArray incoming = m_socket->readAll();
    if (m_stage == Stage::head && m_buffer.isEmpty() && !incoming.isEmpty())
        m_header.start();
    m_buffer += incoming;
    if (m_buffer.isEmpty())
        return;
    updateIdleTimer();

    for (bool progress = true; progress && !m_refused && m_stage != Stage::closing && mayRead();) {
        if (m_stage == Stage::head && !m_buffer.isEmpty() && !m_header.isActive())
            m_header.start();
        switch (m_stage) {
        case Stage::head: progress = readHead(); break;
        case Stage::body: progress = readBody(); break;
        case Stage::chunkSize: progress = readChunkSize(); break;
        case Stage::chunkData: progress = readChunkData(); break;
        case Stage::chunkEnd: progress = readChunkEnd(); break;
        case Stage::trailer: progress = readTrailer(); break;
        case Stage::closing: progress = false; break;
        }
    }
}

bool StandInConnection::readHead()
{
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0 || end + 4 > m_limits.maxHeadBytes) {
        if (m_buffer.size() > m_limits.maxHeadBytes || end >= 0)
            refuse(431, "The request head is too large.");
        return false;
    }
    m_header.stop();
    const QByteArray head = m_buffer.left(end);
    m_buffer.remove(0, end + 4);

    QList<QByteArray> lines;
    for (qsizetype from = 0; from <= head.size();) {
        qsizetype next = head.indexOf("\r\n", from);
        if (next < 0)
            next = head.size();
        lines.append(head.mid(from, next - from));
        from = next + 2;
    }
    const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine[0]) || !isTarget(requestLine[1])
        || (requestLine[2] != "HTTP/1.1" && requestLine[2] != "HTTP/1.0")) {
        refuse(400, "Malformed request line.");
        return false;
    }
    m_request = RawRequest{requestLine[0], requestLine[1], {}, {}};

    QList<QByteArray> lengths;
    QList<QByteArray> codings;
    QByteArray connection;
    int hosts = 0;
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(std::max<qsizetype>(colon, 0));
        const QByteArray value = line.mid(colon + 1).trimmed();
        // A bare CR or LF inside a line, or a folded line, would frame the request differently
        // for another reader.
        if (colon <= 0 || !isToken(name) || !isFieldValue(line.mid(colon + 1))) {
            refuse(400, "Malformed header line.");
            return false;
        }
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            lengths.append(value);
        else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            codings.append(value);
        else if (name.compare("Connection", Qt::CaseInsensitive) == 0)
            connection += value + ',';
        else if (name.compare("Host", Qt::CaseInsensitive) == 0)
            ++hosts;
        m_request.headers.append(qMakePair(name, value));
    }
    // An HTTP/1.0 client cannot read what this server answers on a kept connection (chunked
    // streams among them): its connection ends with its answer, whatever it asks.
    m_closeAfterAnswer = requestLine[2] == "HTTP/1.0" || hasToken(connection, "close");
    if (hosts != 1) {
        refuse(400, "A request needs exactly one Host header.");
        return false;
    }

    // Framing that two readers could take differently is refused outright.
    if (!codings.isEmpty()) {
        if (!lengths.isEmpty()) {
            refuse(400, "Content-Length together with Transfer-Encoding.");
            return false;
        }
        if (codings.size() != 1 || codings[0].compare("chunked", Qt::CaseInsensitive) != 0) {
            refuse(400, "Only the chunked transfer coding is understood.");
            return false;
        }
        m_stage = Stage::chunkSize;
        m_body.start();
        return true;
    }
    if (lengths.size() > 1) {
        refuse(400, "More than one Content-Length.");
        return false;
    }
    if (lengths.isEmpty()) {
        deliver();
        return true;
    }
    const auto length = decimal(lengths[0]);
    if (!length) {
        refuse(400, "Invalid Content-Length.");
        return false;
    }
    if (*length > m_limits.maxBodyBytes) {
        refuse(413, "The request body is too large.");
        return false;
    }
    m_remaining = *length;
    m_stage = Stage::body;
    m_body.start();
    return true;
}

bool StandInConnection::readBody()
{
    const qsizetype take = qsizetype(std::min<qint64>(m_remaining, m_buffer.size()));
    if (!holdBody(take))
        return false;
    m_request.body += QByteArrayView(m_buffer).first(take);
    m_buffer.remove(0, take);
    m_remaining -= take;
    if (m_remaining > 0)
        return false;
    deliver();
    return true;
}

bool StandInConnection::readChunkSize()
{
    const qsizetype end = m_buffer.indexOf("\r\n");
    if (end < 0 || end > kMaxChunkLine) {
        if (m_buffer.size() > kMaxChunkLine)
            refuse(400, "Malformed chunk size.");
        return false;
    }
    QByteArray line = m_buffer.left(end);
    m_buffer.remove(0, end + 2);
    const qsizetype extension = line.indexOf(';');
    if (extension >= 0)
        line.truncate(extension);
    const auto size = hexadecimal(line.trimmed());
    if (!size) {
        refuse(400, "Malformed chunk size.");
        return false;
    }
    if (m_request.body.size() + *size > m_limits.maxBodyBytes) {
        refuse(413, "The request body is too large.");
        return false;
    }
    m_remaining = *size;
    m_stage = *size == 0 ? Stage::trailer : Stage::chunkData;
    return true;
}

bool StandInConnection::readChunkData()
{
    const qsizetype take = qsizetype(std::min<qint64>(m_remaining, m_buffer.size()));
    if (!holdBody(take))
        return false;
    m_request.body += QByteArrayView(m_buffer).first(take);
    m_buffer.remove(0, take);
    m_remaining -= take;
    if (m_remaining > 0)
        return false;
    m_stage = Stage::chunkEnd;
    return true;
}

bool StandInConnection::readChunkEnd()
{
    if (m_buffer.size() < 2)
        return false;
    if (!m_buffer.startsWith("\r\n")) {
        refuse(400, "A chunk is longer than its size.");
        return false;
    }
    m_buffer.remove(0, 2);
    m_stage = Stage::chunkSize;
    return true;
}

bool StandInConnection::readTrailer()
{
    // Trailer fields are read past and dropped, within the head's limit (counted in m_remaining).
    const qsizetype end = m_buffer.indexOf("\r\n");
    const qsizetype limit = m_limits.maxHeadBytes - qsizetype(m_remaining);
    if (end < 0 || end + 2 > limit) {
        if (m_buffer.size() > limit || end >= 0)
            refuse(431, "The trailer is too large.");
        return false;
    }
    m_buffer.remove(0, end + 2);
    m_remaining += end + 2;
    if (end == 0)
        deliver();
    return true;
}

void StandInConnection::deliver()
{
    m_body.stop();
    releaseBody(); // the body leaves the connection with its request
    m_remaining = 0;
    if (m_closeAfterAnswer) {
        // Whatever follows a request that closes the connection is never carried out.
        m_stage = Stage::closing;
        m_buffer.clear();
    } else {
        m_stage = Stage::head;
        if (!m_buffer.isEmpty())
            m_header.start();
    }
    RawRequest request = std::move(m_request);
    m_request = {};
    m_sink(std::move(request));
}

void StandInConnection::refuse(int status, const QByteArray& reason)
{
    m_refused = true;
    m_header.stop();
    m_body.stop();
    releaseBody();
    m_buffer.clear();
    m_request = {};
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

#include "TessaryCore/dictation/DictationChannel.h"

#include "TessaryCore/base/PrivateFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

namespace tessary {

namespace {

const QString disconnectedText = QStringLiteral("Dictation disconnected.");

// Answers one request at most once, from whatever thread calls it.
struct ReplyOnce {
    std::mutex lock;
    bool sent = false;
};

} // namespace

QString DictationSocket::folder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    const QString folder = runtime + QStringLiteral("/tessary");
    return PrivateFiles::makeFolder(folder) ? folder : QString();
}

QString DictationSocket::path()
{
    const QString dir = folder();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/dictation.sock");
}

std::optional<QString> DictationSocket::peerExecutable(qintptr socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || credentials.uid != ::getuid() || credentials.pid <= 0)
        return std::nullopt;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(credentials.pid)).symLinkTarget();
    if (exe.isEmpty())
        return std::nullopt;
    return QFileInfo(exe).canonicalFilePath();
}

DictationChannel::DictationChannel(QLocalSocket* socket, QString expectedPeer, QObject* parent)
    : QObject(parent), m_socket(socket), m_expectedPeer(QFileInfo(expectedPeer).canonicalFilePath())
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(readChunkBytes);
    receive = [](const DictationMessage&, Reply reply) { reply(DictationMessage{}); };
    connect(m_socket, &QLocalSocket::readyRead, this, &DictationChannel::onReadyRead);
    connect(m_socket, &QLocalSocket::disconnected, this, [this] { fail(1); });
    connect(m_socket, &QLocalSocket::errorOccurred, this,
            [this](QLocalSocket::LocalSocketError error) { fail(error == QLocalSocket::PeerClosedError ? 1 : 2); });
    if (m_socket->state() == QLocalSocket::ConnectedState)
        QMetaObject::invokeMethod(this, &DictationChannel::onConnected, Qt::QueuedConnection);
    else if (m_socket->state() == QLocalSocket::UnconnectedState
             && m_socket->error() != QLocalSocket::UnknownSocketError)
        // The connection failed before the channel was made (a dead socket refuses at once): the channel
        // fails as soon as its owner can hear it.
        QMetaObject::invokeMethod(
            this, [this] { fail(2); }, Qt::QueuedConnection);
    else
        connect(m_socket, &QLocalSocket::connected, this, &DictationChannel::onConnected);
}

DictationChannel::~DictationChannel()
{
    if (m_partialWatch)
        m_partialWatch->cancel();
    // Pending replies still get their one answer.
    auto pending = std::exchange(m_pending, {});
    for (auto& [serial, reply] : pending)
        if (reply)
            reply(DictationMessage::failure(disconnectedText));
}

void DictationChannel::onConnected()
{
    if (m_closed || m_verified)
        return;
    const std::optional<QString> peer = DictationSocket::peerExecutable(m_socket->socketDescriptor());
    if (!peer || m_expectedPeer.isEmpty() || *peer != m_expectedPeer) {
        fail(3);
        return;
    }
    m_verified = true;
    for (const QByteArray& bytes : std::exchange(m_queued, {}))
        m_socket->write(bytes);
    if (m_socket->bytesAvailable() > 0)
        onReadyRead();
}

void DictationChannel::write(const DictationFrame& frame)
{
    const QByteArray bytes = frame.toBytes();
    if (!m_verified) {
        m_queued.push_back(bytes);
        return;
    }
    // A peer that reads nothing of what it is sent would have it all held here.
    if (m_socket->bytesToWrite() + bytes.size() > maxUnsentBytes) {
        fail(0);
        return;
    }
    m_socket->write(bytes);
}

void DictationChannel::setReadDeadline(std::chrono::milliseconds deadline, Clock& clock)
{
    m_readDeadline = deadline;
    m_clock = &clock;
}

void DictationChannel::answered()
{
    // Reading stopped at the limit of unanswered requests goes on once one is answered.
    if (m_unanswered-- == maxUnanswered)
        QMetaObject::invokeMethod(this, &DictationChannel::onReadyRead, Qt::QueuedConnection);
}

void DictationChannel::watchPartialFrame()
{
    // While reading waits for answers of ours, the peer is not the one late.
    if (m_reader.buffered() == 0 || m_unanswered >= maxUnanswered) {
        if (m_partialWatch)
            std::exchange(m_partialWatch, std::nullopt)->cancel();
        return;
    }
    if (m_partialWatch || m_closed)
        return;
    m_partialWatch = CancellationToken();
    [](QPointer<DictationChannel> self, Clock& clock, std::chrono::milliseconds deadline,
       CancellationToken cancel) -> QCoro::Task<> {
        co_await clock.sleep(deadline, cancel);
        if (cancel.isCancelled() || !self)
            co_return;
        // The frame begun when the wait started is still not whole.
        self->m_partialWatch.reset();
        self->fail(0);
    }(QPointer<DictationChannel>(this), *m_clock, m_readDeadline, *m_partialWatch);
}

void DictationChannel::send(const DictationMessage& message, Reply reply)
{
    if (m_closed) {
        if (reply)
            reply(DictationMessage::failure(disconnectedText));
        return;
    }
    DictationFrame frame;
    frame.serial = m_nextSerial++;
    frame.message = message;
    m_pending.emplace(frame.serial, std::move(reply));
    write(frame);
}

void DictationChannel::onReadyRead()
{
    if (!m_verified || m_closed)
        return; // nothing is read before the peer passed its check
    QPointer<DictationChannel> self(this);
    DictationFrame frame;
    while (self && !m_closed) {
        if (m_unanswered >= maxUnanswered)
            break; // taken up again as answers go out
        const auto status = m_reader.next(frame);
        if (status == DictationFrameReader::Status::broken) {
            fail(0);
            return;
        }
        if (status == DictationFrameReader::Status::needMore) {
            // Only what the frame begun still lacks, so one peer's flood waits in the system's
            // buffers rather than here.
            const QByteArray more = m_socket->read(std::min(m_reader.missing(), readChunkBytes));
            if (more.isEmpty())
                break;
            m_reader.append(more);
            continue;
        }
        // Whole: the next frame gets a deadline of its own.
        if (m_partialWatch)
            std::exchange(m_partialWatch, std::nullopt)->cancel();
        if (frame.replyTo) {
            const auto it = m_pending.find(*frame.replyTo);
            if (it == m_pending.end())
                continue; // an answer to nothing we asked, or a second one
            Reply reply = std::move(it->second);
            m_pending.erase(it);
            if (reply)
                reply(frame.message);
            continue;
        }
        const quint64 serial = frame.serial;
        auto once = std::make_shared<ReplyOnce>();
        ++m_unanswered;
        Reply answer = [self, serial, once](const DictationMessage& message) {
            {
                std::lock_guard guard(once->lock);
                if (once->sent)
                    return;
                once->sent = true;
            }
            DictationFrame out;
            out.replyTo = serial;
            out.message = message;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, out] {
                    if (!self || self->m_closed)
                        return;
                    DictationFrame numbered = out;
                    numbered.serial = self->m_nextSerial++;
                    self->answered();
                    self->write(numbered);
                },
                QThread::currentThread() == QCoreApplication::instance()->thread() ? Qt::DirectConnection
                                                                                   : Qt::QueuedConnection);
        };
        receive(frame.message, std::move(answer));
    }
    if (self && !m_closed)
        watchPartialFrame();
}

void DictationChannel::fail(int code)
{
    if (m_partialWatch)
        std::exchange(m_partialWatch, std::nullopt)->cancel();
    if (!m_failureCode || code != 1 || *m_failureCode == 1)
        m_failureCode = code;
    m_closed = true;
    m_socket->disconnect(this);
    m_socket->abort();
    auto pending = std::exchange(m_pending, {});
    QPointer<DictationChannel> self(this);
    for (auto& [serial, reply] : pending)
        if (reply)
            reply(DictationMessage::failure(disconnectedText));
    if (self && disconnected)
        disconnected();
}

void DictationChannel::close()
{
    if (m_closed)
        return;
    if (m_partialWatch)
        std::exchange(m_partialWatch, std::nullopt)->cancel();
    m_closed = true;
    m_socket->disconnect(this);
    m_socket->abort();
    auto pending = std::exchange(m_pending, {});
    for (auto& [serial, reply] : pending)
        if (reply)
            reply(DictationMessage::failure(disconnectedText));
}

} // namespace tessary

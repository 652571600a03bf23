/*
 * Carries requests and answers as frames over a local socket, in both directions, once the process
 * at the other end has proved to be the expected executable. Until that check, outgoing frames are
 * queued and nothing is read. send() files each reply under its frame's serial, and onReadyRead()
 * either matches an incoming answer to it or passes a request to receive. Limits on unsent bytes,
 * unanswered requests and the age of a partial frame bound what a peer can tie up. fail() and
 * close() end the channel and answer whatever is still pending.
 */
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
    // Guards sent, since copies of one reply may be called from several threads.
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
    // The kernel supplies these credentials, not the peer's messages; a process of another user is
    // turned away here.
    if (::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || credentials.uid != ::getuid() || credentials.pid <= 0)
        return std::nullopt;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(credentials.pid)).symLinkTarget();
    if (exe.isEmpty())
        return std::nullopt;
    // Links are resolved as they are for expectedPeer_, so the two paths can be compared as text.
    // The result is an empty string when the file no longer exists.
    return QFileInfo(exe).canonicalFilePath();
}

DictationChannel::DictationChannel(QLocalSocket* socket, QString expectedPeer, QObject* parent)
    : QObject(parent), socket_(socket), expectedPeer_(QFileInfo(expectedPeer).canonicalFilePath())
{
    socket_->setParent(this);
    socket_->setReadBufferSize(readChunkBytes);
    // Until the owner installs its own handler, each request gets an empty message, so the peer is
    // not left waiting.
    receive = [](const DictationMessage&, Reply reply) { reply(DictationMessage{}); };
    connect(socket_, &QLocalSocket::readyRead, this, &DictationChannel::onReadyRead);
    connect(socket_, &QLocalSocket::disconnected, this, [this] { fail(1); });
    // A closing peer can raise both this signal and disconnected; fail() cuts the socket's
    // connections, so the first one to arrive settles it.
    connect(socket_, &QLocalSocket::errorOccurred, this,
            [this](QLocalSocket::LocalSocketError error) { fail(error == QLocalSocket::PeerClosedError ? 1 : 2); });
    // Queued, so that the owner can set its callbacks before the peer check runs and possibly
    // fails.
    if (socket_->state() == QLocalSocket::ConnectedState)
        QMetaObject::invokeMethod(this, &DictationChannel::onConnected, Qt::QueuedConnection);
    else if (socket_->state() == QLocalSocket::UnconnectedState && socket_->error() != QLocalSocket::UnknownSocketError)
        // The connection failed before the channel was made (a dead socket refuses at once): the channel
        // fails as soon as its owner can hear it.
        QMetaObject::invokeMethod(
            this, [this] { fail(2); }, Qt::QueuedConnection);
    else
        connect(socket_, &QLocalSocket::connected, this, &DictationChannel::onConnected);
}

DictationChannel::~DictationChannel()
{
    if (partialWatch_)
        partialWatch_->cancel();
    // Pending replies still get their one answer.
    auto pending = std::exchange(pending_, {});
    for (auto& [serial, reply] : pending)
        if (reply)
            reply(DictationMessage::failure(disconnectedText));
}

void DictationChannel::onConnected()
{
    if (closed_ || verified_)
        return;
    const std::optional<QString> peer = DictationSocket::peerExecutable(socket_->socketDescriptor());
    // An expected path that does not exist is empty and must be refused explicitly, or it would
    // equal an empty peer path.
    if (!peer || expectedPeer_.isEmpty() || *peer != expectedPeer_) {
        fail(3);
        return;
    }
    verified_ = true;
    for (const QByteArray& bytes : std::exchange(queued_, {}))
        socket_->write(bytes);
    // readyRead signals from before the check were ignored and may not come again for bytes
    // already here.
    if (socket_->bytesAvailable() > 0)
        onReadyRead();
}

void DictationChannel::write(const DictationFrame& frame)
{
    const QByteArray bytes = frame.toBytes();
    if (!verified_) {
        queued_.push_back(bytes);
        return;
    }
    // A peer that reads nothing of what it is sent would have it all held here.
    if (socket_->bytesToWrite() + bytes.size() > maxUnsentBytes) {
        fail(0);
        return;
    }
    socket_->write(bytes);
}

void DictationChannel::setReadDeadline(std::chrono::milliseconds deadline, Clock& clock)
{
    readDeadline_ = deadline;
    // The clock is kept by address, so it has to outlive the waits started with it.
    clock_ = &clock;
}

void DictationChannel::answered()
{
    // Reading stopped at the limit of unanswered requests goes on once one is answered.
    if (unanswered_-- == maxUnanswered)
        QMetaObject::invokeMethod(this, &DictationChannel::onReadyRead, Qt::QueuedConnection);
}

void DictationChannel::watchPartialFrame()
{
    // While reading waits for answers of ours, the peer is not the one late.
    if (reader_.buffered() == 0 || unanswered_ >= maxUnanswered) {
        // The watch is dropped rather than paused; a later call starts a full deadline again.
        if (partialWatch_)
            std::exchange(partialWatch_, std::nullopt)->cancel();
        return;
    }
    // A watch already running is not restarted, so a peer sending one byte at a time cannot
    // stretch the deadline.
    if (partialWatch_ || closed_)
        return;
    partialWatch_ = CancellationToken();
    // State goes in as parameters, which the coroutine copies into its frame; captures would die
    // with this temporary lambda at the first suspension.
    [](QPointer<DictationChannel> self, Clock& clock, std::chrono::milliseconds deadline,
       CancellationToken cancel) -> QCoro::Task<> {
        co_await clock.sleep(deadline, cancel);
        if (cancel.isCancelled() || !self)
            co_return;
        // The frame begun when the wait started is still not whole.
        self->partialWatch_.reset();
        self->fail(0);
    }(QPointer<DictationChannel>(this), *clock_, readDeadline_, *partialWatch_);
}

void DictationChannel::send(const DictationMessage& message, Reply reply)
{
    if (closed_) {
        // The reply runs before send() returns, so callers must be ready for it at once.
        if (reply)
            reply(DictationMessage::failure(disconnectedText));
        return;
    }
    DictationFrame frame;
    frame.serial = nextSerial_++;
    frame.message = message;
    // Filed before writing, because write() can fail the channel, and then this reply must be
    // among those answered.
    pending_.emplace(frame.serial, std::move(reply));
    write(frame);
}

void DictationChannel::onReadyRead()
{
    if (!verified_ || closed_)
        return; // nothing is read before the peer passed its check
    // Replies and receive run foreign code that may delete the channel, so the loop checks this
    // pointer before touching members again.
    QPointer<DictationChannel> self(this);
    DictationFrame frame;
    while (self && !closed_) {
        if (unanswered_ >= maxUnanswered)
            break; // taken up again as answers go out
        const auto status = reader_.next(frame);
        if (status == DictationFrameReader::Status::broken) {
            fail(0);
            return;
        }
        if (status == DictationFrameReader::Status::needMore) {
            // Only what the frame begun still lacks, so one peer's flood waits in the system's
            // buffers rather than here.
            const QByteArray more = socket_->read(std::min(reader_.missing(), readChunkBytes));
            // Nothing more has arrived; the reader keeps the partial frame until the next
            // readyRead.
            if (more.isEmpty())
                break;
            reader_.append(more);
            continue;
        }
        // Whole: the next frame gets a deadline of its own.
        if (partialWatch_)
            std::exchange(partialWatch_, std::nullopt)->cancel();
        if (frame.replyTo) {
            const auto it = pending_.find(*frame.replyTo);
            if (it == pending_.end())
                continue; // an answer to nothing we asked, or a second one
            // Taken out before the call, so a repeated answer finds nothing and the callback is
            // free to send again.
            Reply reply = std::move(it->second);
            pending_.erase(it);
            if (reply)
                reply(frame.message);
            continue;
        }
        const quint64 serial = frame.serial;
        auto once = std::make_shared<ReplyOnce>();
        // Counted before receive runs, since the handler may answer on the spot and bring the
        // count down again.
        ++unanswered_;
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
            // The application object is the context because the channel may be gone by now; self
            // is examined only on the application's thread. There the call is direct, from
            // elsewhere it is queued, so nextSerial_ and the socket need no lock.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, out] {
                    if (!self || self->closed_)
                        return;
                    DictationFrame numbered = out;
                    numbered.serial = self->nextSerial_++;
                    // This only queues further reading, so the answer below is still written
                    // before the next request is taken up.
                    self->answered();
                    self->write(numbered);
                },
                QThread::currentThread() == QCoreApplication::instance()->thread() ? Qt::DirectConnection
                                                                                   : Qt::QueuedConnection);
        };
        receive(frame.message, std::move(answer));
    }
    if (self && !closed_)
        watchPartialFrame();
}

void DictationChannel::fail(int code)
{
    if (partialWatch_)
        std::exchange(partialWatch_, std::nullopt)->cancel();
    // A plain disconnect, code 1, does not hide an earlier cause: 3 followed by 1 stays 3, while 1
    // followed by 2 becomes 2.
    if (!failureCode_ || code != 1 || *failureCode_ == 1)
        failureCode_ = code;
    // Set before the replies run, so that a send() from one of them is answered as disconnected
    // instead of reaching the socket.
    closed_ = true;
    // Without this, abort() could signal a disconnect and re-enter fail().
    socket_->disconnect(this);
    socket_->abort();
    auto pending = std::exchange(pending_, {});
    QPointer<DictationChannel> self(this);
    for (auto& [serial, reply] : pending)
        if (reply)
            reply(DictationMessage::failure(disconnectedText));
    // Called last, and only if no reply has deleted the channel.
    if (self && disconnected)
        disconnected();
}

void DictationChannel::close()
{
    if (closed_)
        return;
    if (partialWatch_)
        std::exchange(partialWatch_, std::nullopt)->cancel();
    // Unlike fail(), this records no failure code and does not call disconnected, as the owner
    // itself ended the channel.
    closed_ = true;
    socket_->disconnect(this);
    socket_->abort();
    auto pending = std::exchange(pending_, {});
    for (auto& [serial, reply] : pending)
        if (reply)
            reply(DictationMessage::failure(disconnectedText));
}

} // namespace tessary

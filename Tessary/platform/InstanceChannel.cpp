#include "Tessary/platform/InstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tessary {

namespace {

using ChannelClock = std::chrono::steady_clock;

std::optional<uid_t> peerUser(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

struct Descriptor {
    int fd;
    explicit Descriptor(int fd) : fd(fd) { }
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

int msLeft(ChannelClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ChannelClock::now()).count();
    return int(std::max<long long>(0, left));
}

bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

bool waitFor(int fd, short events, ChannelClock::time_point deadline)
{
    pollfd p{fd, events, 0};
    int ready = 0;
    do {
        ready = poll(&p, 1, msLeft(deadline));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// Writes the line and waits for the one-byte receipt.
bool deliver(int fd, const QByteArray& line, ChannelClock::time_point deadline)
{
    // A socket of another user is not the instance we mean to reach.
    if (peerUser(fd) != geteuid())
        return false;
    qsizetype written = 0;
    while (written < line.size()) {
        if (!waitFor(fd, POLLOUT, deadline))
            return false;
        const ssize_t n = ::send(fd, line.constData() + written, size_t(line.size() - written), MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || wouldBlock()))
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    char receipt = 0;
    for (;;) {
        if (!waitFor(fd, POLLIN, deadline))
            return false;
        const ssize_t n = recv(fd, &receipt, 1, 0);
        if (n < 0 && (errno == EINTR || wouldBlock()))
            continue;
        return n == 1 && receipt == '\n';
    }
}

} // namespace

InstanceChannel::InstanceChannel(QString folder, QString name, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), name_(std::move(name))
{
}

InstanceChannel::~InstanceChannel()
{
    if (server_)
        server_->close();
    if (lockFd_ >= 0)
        close(lockFd_);
}

QString InstanceChannel::runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString InstanceChannel::socketPath() const
{
    return QDir(folder_).filePath(name_ + QStringLiteral(".socket"));
}

InstanceChannel::Claim InstanceChannel::claim()
{
    if (lockFd_ >= 0)
        return Claim::first;
    if (folder_.isEmpty())
        return Claim::unavailable;
    const QByteArray path = QFile::encodeName(QDir(folder_).filePath(name_ + QStringLiteral(".lock")));
    // Close-on-exec: a process the application starts must not keep the lock after it quits.
    const int fd = open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return Claim::unavailable;
    int locked = 0;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? Claim::running : Claim::unavailable;
    }
    lockFd_ = fd;
    return Claim::first;
}

bool InstanceChannel::listen()
{
    if (lockFd_ < 0 || server_)
        return server_ != nullptr;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket left here belongs to an instance that is gone.
    QLocalServer::removeServer(socketPath());
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    if (server_->listen(socketPath()))
        return true;
    delete server_;
    server_ = nullptr;
    // Nobody could reach this instance: a later launch runs on its own rather than wait for it.
    close(lockFd_);
    lockFd_ = -1;
    return false;
}

void InstanceChannel::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (peerUser(int(socket->socketDescriptor())) != geteuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(maxMessageBytes + 1);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // A peer that holds the connection without finishing its line is let go.
        QTimer::singleShot(peerTimeoutMs_, socket, [socket] { socket->abort(); });
        read(socket);
    }
}

void InstanceChannel::read(QLocalSocket* socket)
{
    const QByteArray pending = socket->peek(maxMessageBytes + 1);
    const qsizetype end = pending.indexOf('\n');
    if (end < 0) {
        if (pending.size() > maxMessageBytes)
            socket->abort();
        return;
    }
    socket->disconnect(this);
    socket->write("\n");
    socket->disconnectFromServer();
    emit received(pending.left(end));
}

bool InstanceChannel::send(const QByteArray& message, int timeoutMs) const
{
    if (message.size() > maxMessageBytes || message.contains('\n'))
        return false;
    const QByteArray path = QFile::encodeName(socketPath());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const ChannelClock::time_point deadline = ChannelClock::now() + std::chrono::milliseconds(timeoutMs);
    const QByteArray line = message + '\n';
    for (;;) {
        // Non-blocking: a frozen instance whose listen queue is full would hold a blocking
        // connect() without any limit; this one fails at once and is tried again until the deadline.
        const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (socket.fd < 0)
            return false;
        if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return deliver(socket.fd, line, deadline);
        if (errno == EINPROGRESS) {
            int error = 0;
            socklen_t size = sizeof error;
            if (!waitFor(socket.fd, POLLOUT, deadline)
                || getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
                return false;
            return deliver(socket.fd, line, deadline);
        }
        // The running instance may have the lock but not be listening yet, or be too busy to
        // take the connection now.
        if ((errno != ENOENT && errno != ECONNREFUSED && errno != EINTR && !wouldBlock()) || msLeft(deadline) == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, msLeft(deadline))));
    }
}

} // namespace tessary

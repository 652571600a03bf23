#include "Tessary/platform/InstanceChannel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessary;

namespace {

template <typename Condition>
bool processEventsUntil(Condition condition, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A raw peer: connects, writes `bytes` and reports what the instance answered (empty when it hung up).
// Async-signal-safe, so it can run in a forked child.
int rawPeer(const char* path, const char* bytes, size_t size, char* answer)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return -1;
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    pollfd p{fd, POLLIN, 0};
    const int got = poll(&p, 1, 3000) > 0 ? int(recv(fd, answer, 1, 0)) : -2;
    close(fd);
    return got;
}

struct ChannelFixture : ::testing::Test {
    QTemporaryDir runtime;
    InstanceChannel first{runtime.path(), QStringLiteral("tessary")};
    QList<QByteArray> received;

    void SetUp() override
    {
        ASSERT_EQ(first.claim(), InstanceChannel::Claim::first);
        ASSERT_TRUE(first.listen());
        QObject::connect(&first, &InstanceChannel::received, [this](const QByteArray& m) { received << m; });
    }
    // A peer in a thread of its own, so the instance can answer while it waits; true when it got the receipt.
    bool answered(const QByteArray& bytes)
    {
        const QByteArray path = QFile::encodeName(first.socketPath());
        char answer = 0;
        std::atomic<int> result = -3;
        std::thread t([&] { result = rawPeer(path.constData(), bytes.constData(), size_t(bytes.size()), &answer); });
        processEventsUntil([&] { return result != -3; });
        t.join();
        return result == 1 && answer == '\n';
    }
};

} // namespace

TEST_F(ChannelFixture, ALaterLaunchFindsTheLockTakenAndHandsItsLineOver)
{
    InstanceChannel later(runtime.path(), QStringLiteral("tessary"));
    EXPECT_EQ(later.claim(), InstanceChannel::Claim::running);
    std::atomic<bool> sent = false;
    std::atomic<bool> done = false;
    std::thread t([&] {
        sent = later.send("tessaryhq://chat/voice", 3000);
        done = true;
    });
    // The instance answers from its event loop, so the loop runs until the sender has its answer.
    processEventsUntil([&] { return done.load(); });
    t.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(received, QList<QByteArray>{"tessaryhq://chat/voice"});

    // Lines the instance would not take are refused before anything is sent.
    EXPECT_FALSE(later.send("two\nlines", 500));
    EXPECT_FALSE(later.send(QByteArray(InstanceChannel::maxMessageBytes + 1, 'a'), 500));

    // A channel in a folder where no lock can be made runs alone.
    InstanceChannel nowhere(runtime.filePath(QStringLiteral("missing")), QStringLiteral("tessary"));
    EXPECT_EQ(nowhere.claim(), InstanceChannel::Claim::unavailable);
}

TEST_F(ChannelFixture, TheLockAndTheSocketPassToTheNextInstanceWhenTheFirstGoes)
{
    {
        InstanceChannel gone(runtime.path(), QStringLiteral("other"));
        ASSERT_EQ(gone.claim(), InstanceChannel::Claim::first);
        ASSERT_TRUE(gone.listen());
    }
    InstanceChannel next(runtime.path(), QStringLiteral("other"));
    EXPECT_EQ(next.claim(), InstanceChannel::Claim::first);
    EXPECT_TRUE(next.listen());
    // An instance that cannot listen (here: a socket path too long for the system) lets the lock go.
    const QString deep = runtime.filePath(QString(120, QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(deep));
    InstanceChannel unreachable(deep, QStringLiteral("tessary"));
    ASSERT_EQ(unreachable.claim(), InstanceChannel::Claim::first);
    EXPECT_FALSE(unreachable.listen());
    EXPECT_EQ(InstanceChannel(deep, QStringLiteral("tessary")).claim(), InstanceChannel::Claim::first);

    // Nobody listens after a quit: a send gives up by its deadline instead of waiting for ever.
    InstanceChannel orphan(runtime.path(), QStringLiteral("nobody"));
    EXPECT_FALSE(orphan.send("tessaryhq://chat", 200));
}

TEST_F(ChannelFixture, OversizedSilentOrUnfinishedPeersAreDropped)
{
    first.setPeerTimeout(300);
    EXPECT_TRUE(answered("tessaryhq://chat\n"));
    EXPECT_FALSE(answered(QByteArray(InstanceChannel::maxMessageBytes + 100, 'a') + '\n'));
    EXPECT_FALSE(answered("tessaryhq://chat/voice")); // no end of line: let go after the timeout
    EXPECT_EQ(received, QList<QByteArray>{"tessaryhq://chat"});
}

TEST_F(ChannelFixture, APeerOfAnotherUserIsDroppedUnread)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    // Only the peer check stands between another user and the instance here.
    ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(first.socketPath()).constData(), 0777), 0);
    const QByteArray path = QFile::encodeName(first.socketPath());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char answer = 0;
        const char line[] = "tessaryhq://chat/voice\n";
        if (setuid(65534) != 0)
            _exit(3);
        const int got = rawPeer(path.constData(), line, sizeof line - 1, &answer);
        _exit(got == 1 ? 1 : got == -1 && errno == EACCES ? 3 : 0);
    }
    int status = -1;
    processEventsUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "the other user could not reach the socket at all";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the instance answered a peer of another user";
    EXPECT_TRUE(received.isEmpty());
}

TEST(InstanceChannel, ALaterLaunchGivesUpWhenTheInstanceIsFrozenWithAFullListenQueue)
{
    QTemporaryDir runtime;
    InstanceChannel later(runtime.path(), QStringLiteral("frozen"));
    // The running instance's socket, listening but never accepting: its queue fills up.
    const QByteArray path = QFile::encodeName(later.socketPath());
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    std::vector<int> queued;
    for (int i = 0; i < 64; ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            break;
        }
        queued.push_back(fd);
    }
    ASSERT_FALSE(queued.empty());

    std::atomic<bool> done = false;
    bool sent = true;
    std::thread t([&] {
        sent = later.send("tessaryhq://chat", 300);
        done = true;
    });
    const bool gaveUp = processEventsUntil([&] { return done.load(); });
    // Closing the listener frees a sender stuck in connect(), so a failure cannot hang the suite.
    close(listener);
    t.join();
    for (const int fd : queued)
        close(fd);
    EXPECT_TRUE(gaveUp);
    EXPECT_FALSE(sent);
}

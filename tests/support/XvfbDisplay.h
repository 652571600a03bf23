#pragma once

#include "tests/support/Wait.h"

#include <QFile>
#include <QProcess>
#include <QSize>
#include <QStringList>

#include <optional>
#include <utility>

#include <sys/stat.h>

namespace tessary::test {

// Starts Xvfb on a display the server picks itself and says which (-displayfd): a number picked by
// looking for a free lock could be taken by another test's server in the meantime, and the test would
// then drive that one. Returns ":N", or nothing when the server did not come up.
inline std::optional<QString> startXvfb(QProcess& xvfb, QSize screen, const QStringList& extra = {})
{
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb.start(QStringLiteral("Xvfb"),
               QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                           QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp")}
                   + extra);
    if (!xvfb.waitForStarted(5000))
        return std::nullopt;
    QByteArray number;
    waitUntil(
        [&] {
            number += xvfb.readAllStandardOutput();
            return number.contains('\n') || xvfb.state() == QProcess::NotRunning;
        },
        20'000);
    if (!number.contains('\n'))
        return std::nullopt;
    return u':' + QString::fromLatin1(number.trimmed());
}

// An X server of the test's own that cleans up after itself as it ends: asked to end (SIGTERM) and waited
// for, since one killed outright leaves its socket in /tmp/.X11-unix and its lock in /tmp. Ended by
// stop(), or as it goes.
class XvfbServer {
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { stop(); }

    // ":N", or nothing when the server did not come up.
    std::optional<QString> start(QSize screen, const QStringList& extra = {})
    {
        const std::optional<QString> name = startXvfb(process, screen, extra);
        if (name) {
            const QString number = name->mid(1);
            socket_ = QStringLiteral("/tmp/.X11-unix/X") + number;
            lock_ = QStringLiteral("/tmp/.X%1-lock").arg(number);
            struct stat made { };
            if (::stat(QFile::encodeName(socket_).constData(), &made) == 0)
                socketMade_ = {made.st_dev, made.st_ino};
        }
        return name;
    }

    // Ends the server; whether it ended and left neither its socket nor its lock behind. A socket or a lock
    // of its number found after is another server's, started since, unless it is the very file this one made.
    bool stop()
    {
        if (process.state() == QProcess::NotRunning)
            return clean_;
        const qint64 pid = process.processId();
        process.terminate();
        if (!process.waitForFinished(30'000)) {
            process.kill();
            process.waitForFinished(10'000);
            return clean_ = false;
        }
        struct stat now { };
        const bool socketLeft = socketMade_ && ::stat(QFile::encodeName(socket_).constData(), &now) == 0
                                && std::pair(now.st_dev, now.st_ino) == *socketMade_;
        QFile lock(lock_);
        const bool lockLeft = lock.open(QIODevice::ReadOnly) && lock.readAll().trimmed().toLongLong() == pid;
        return clean_ = !socketLeft && !lockLeft;
    }

    QProcess process;

private:
    QString socket_;
    QString lock_;
    std::optional<std::pair<dev_t, ino_t>> socketMade_;
    bool clean_ = true;
};

} // namespace tessary::test

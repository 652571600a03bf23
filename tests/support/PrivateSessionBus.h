#pragma once

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace tessary::test {

// A dbus-daemon of the test's own, so desktop services can be faked without touching the user's bus.
struct PrivateSessionBus {
    QProcess daemon;
    QString address;

    void start()
    {
        daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon.waitForStarted());
        while (!daemon.canReadLine())
            ASSERT_TRUE(daemon.waitForReadyRead(10000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus()
    {
        daemon.kill();
        daemon.waitForFinished();
    }
};

} // namespace tessary::test

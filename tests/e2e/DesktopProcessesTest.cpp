// What a road starts ends with it: the desktop's own programs when the desktop goes, and whatever else a
// test process started when that process ends, whether it returns, aborts or is killed at its time limit.
#include "tests/e2e/support/E2EDesktop.h"
#include "tests/support/TestProcesses.h"
#include "tests/support/Wait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace tessary::e2e {
namespace {

constexpr char roleVariable[] = "TESSARY_TEST_PROCESSES_ROLE";

std::string entry(const QString& name, const QString& value)
{
    return (name + u'=' + value).toStdString();
}

// Running, not a zombie nobody reaped.
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state > 1 && state < line.size() && line.at(state) != 'Z' && line.at(state) != 'X';
}

TEST(DesktopProcesses, EndWithTheDesktop)
{
    auto desktop = std::make_unique<Desktop>();
    if (const QString why = desktop->start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QProcessEnvironment environment = desktop->environment();
    // The session bus starts the accessibility bus on demand, as it does for the first program on the desktop.
    QDBusConnection session = QDBusConnection::connectToBus(
        environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), QStringLiteral("desktop-processes"));
    const QDBusMessage address =
        session.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                    QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                     QDBus::Block, 20000);
    EXPECT_EQ(address.type(), QDBusMessage::ReplyMessage) << address.errorMessage().toStdString();
    QDBusConnection::disconnectFromBus(session.name());

    const std::string ofThisDesktop =
        entry(QStringLiteral("XDG_RUNTIME_DIR"), environment.value(QStringLiteral("XDG_RUNTIME_DIR")));
    EXPECT_GE(test::processesCarrying(ofThisDesktop).size(), 3u) << "the bus, the keyring and the accessibility bus";
    desktop.reset();
    EXPECT_TRUE(test::waitUntil([&] { return test::processesCarrying(ofThisDesktop).empty(); }, 30000))
        << test::processesCarrying(ofThisDesktop).size() << " still running";
}

// A test process of its own: starts a program that puts itself in the background, says which, and ends as
// told.
TEST(TestProcessesRole, StartsABackgroundProgramAndEnds)
{
    const QString how = qEnvironmentVariable(roleVariable);
    if (how.isEmpty())
        GTEST_SKIP() << "a role of the test below";
    QProcess shell;
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("sleep 600 </dev/null >/dev/null 2>&1 & echo $!")});
    ASSERT_TRUE(shell.waitForFinished(20000));
    std::printf("background=%s\n", shell.readAllStandardOutput().trimmed().constData());
    std::fflush(stdout);
    // It ends once the test has seen the program running, or the program could be gone before it looks.
    std::getchar();
    if (how == u"abort")
        std::abort();
    if (how == u"killed")
        for (;;)
            ::pause();
}

TEST(TestProcesses, WhatATestStartsEndsWithItHoweverItEnds)
{
    for (const char* how : {"return", "abort", "killed"}) {
        QProcess test;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // As the test runner starts it: a test process of its own, not one of this test's.
        environment.remove(QString::fromLatin1(test::processMarkVariable));
        environment.insert(QString::fromLatin1(roleVariable), QString::fromLatin1(how));
        test.setProcessEnvironment(environment);
        test.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TestProcessesRole.*")});
        QByteArray said;
        ASSERT_TRUE(test::waitUntil(
            [&] {
                said += test.readAllStandardOutput();
                return said.contains("background=") && said.indexOf('\n', said.indexOf("background=")) > 0;
            },
            30000))
            << how << ": " << said.constData();
        const qsizetype from = said.indexOf("background=") + 11;
        const qint64 background = said.mid(from, said.indexOf('\n', from) - from).toLongLong();
        ASSERT_TRUE(running(background)) << how;
        if (std::string_view(how) == "killed")
            test.kill();
        else
            test.closeWriteChannel();
        // It may have ended while its words were read, and a finished process is not waited for again.
        ASSERT_TRUE(test::waitUntil([&] { return test.state() == QProcess::NotRunning; }, 30000)) << how;
        EXPECT_TRUE(test::waitUntil([&] { return !running(background); }, 30000))
            << how << ": the program in the background outlived its test";
        if (running(background))
            ::kill(pid_t(background), SIGKILL);
    }
}
} // namespace
} // namespace tessary::e2e

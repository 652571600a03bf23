// Typing through a RemoteDesktop portal on a private session bus: the keyboard-only session the
// helper asks for, the user's approval kept as a restore token, and each character as its key symbol.
#include "QuibbDictation/insertion/RemoteDesktopKeyboard.h"

#include "tests/dictationhelper/FakePortal.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/RunTask.h"
#include "tests/support/Wait.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMutex>
#include <QTemporaryDir>

#include <atomic>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// The RemoteDesktop portal: the sessions, the devices selected and the keys typed.
class FakeRemoteDesktopPortal : public FakePortal {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.RemoteDesktop")
    Q_PROPERTY(uint AvailableDeviceTypes READ availableDeviceTypes)
    Q_PROPERTY(uint version READ version)
public:
    using FakePortal::FakePortal;
    uint availableDeviceTypes() const { return 1 | 2; } // keyboard and pointer
    uint version() const { return 2; }

    // Read at each Start call, so a test can change the answer between two attempts on the same
    // portal.
    std::atomic<uint> startAnswer = 0; // 1: the user declined
    // Also numbers the tokens: Start names its token after the latest session created, so the
    // second session yields "token-2". This holds while sessions are opened one after another.
    std::atomic<int> sessions = 0;

    struct Seen {
        QList<QVariantMap> selections;
        QList<std::pair<int, uint>> keys;
    };
    // Returns a copy taken under the lock, so a caller can read it while more calls arrive. Two
    // calls may give different snapshots.
    Seen seen() const
    {
        const QMutexLocker lock(&mutex_);
        return seen_;
    }

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap& options)
    {
        // Counted before any approval, so a session the user then declines counts too. The first
        // handle ends in "typing1".
        const int n = ++sessions;
        return answer(options, 0,
                      {{QStringLiteral("session_handle"),
                        QStringLiteral("/org/freedesktop/portal/desktop/session/1/typing%1").arg(n)}});
    }
    QDBusObjectPath SelectDevices(const QDBusObjectPath&, const QVariantMap& options)
    {
        {
            // The inner block releases the lock before answer runs; the mutex guards only the
            // record.
            const QMutexLocker lock(&mutex_);
            seen_.selections << options;
        }
        return answer(options, 0, {});
    }
    QDBusObjectPath Start(const QDBusObjectPath&, const QString&, const QVariantMap& options)
    {
        // The same results are passed for a refusal as for an approval; only the code tells them
        // apart.
        return answer(options, startAnswer,
                      {{QStringLiteral("devices"), 1u},
                       {QStringLiteral("restore_token"), QStringLiteral("token-%1").arg(sessions.load())}});
    }
    // The session handle is ignored, so keys from all sessions land in one list in order of
    // arrival. State 1 is a press, 0 a release.
    void NotifyKeyboardKeysym(const QDBusObjectPath&, const QVariantMap&, int keysym, uint state)
    {
        const QMutexLocker lock(&mutex_);
        seen_.keys << std::pair{keysym, state};
    }

private:
    mutable QMutex mutex_;
    Seen seen_;
};

class RemoteDesktopKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus.start();
        ASSERT_FALSE(bus.address.isEmpty());
        // Qt keeps connections by name for the whole process. TearDown drops this name so that the
        // next test connects to its own bus instead of getting this connection back.
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus.address, QStringLiteral("typing-client")));
        settings = std::make_unique<QSettings>(temp.filePath(QStringLiteral("helper.ini")), QSettings::IniFormat);
    }
    // Kept out of SetUp so that a test can run with no portal on the bus.
    void servePortal() { ASSERT_TRUE(portal.serve(bus.address)); }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("typing-client"));
        portal.stop();
    }

    // Members are destroyed in reverse order: the settings write out their file before the folder
    // goes, and the portal goes before its bus.
    QTemporaryDir temp;
    PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<QSettings> settings;
    ServedPortal<FakeRemoteDesktopPortal> portal{QStringLiteral("fake-remote-desktop")};
};

TEST_F(RemoteDesktopKeyboardTest, WithoutThePortalNothingIsTyped)
{
    RemoteDesktopKeyboard keyboard(*client, settings.get());
    EXPECT_FALSE(keyboard.available());
    EXPECT_FALSE(runTask(keyboard.type(QStringLiteral("x"))));
}

TEST_F(RemoteDesktopKeyboardTest, TypesEachCharacterAsItsKeySymbolInOneApprovedSession)
{
    servePortal();
    {
        // This keyboard ends with the block, so the one made after it can learn of the approval
        // only through the settings.
        RemoteDesktopKeyboard keyboard(*client, settings.get());
        ASSERT_TRUE(keyboard.available());
        // Latin-1 as itself, anything else as Unicode's symbol (a character outside the BMP whole),
        // a line break as Return.
        ASSERT_TRUE(runTask(keyboard.type(QStringLiteral("Hé✓😀\n"))));
        // Beyond Latin-1 the symbol is 0x1000000 plus the code point: U+2713 gives 0x1002713. The
        // emoji is two UTF-16 units but one symbol, so six units make five symbols and ten events.
        const QList<std::pair<int, uint>> expected{{0x48, 1},      {0x48, 0},      {0xe9, 1},      {0xe9, 0},
                                                   {0x1002713, 1}, {0x1002713, 0}, {0x101f600, 1}, {0x101f600, 0},
                                                   {0xff0d, 1},    {0xff0d, 0}};
        // At least, not exactly, the expected count: a surplus key ends the wait and shows up in
        // the comparison below.
        ASSERT_TRUE(waitUntil([&] { return portal->seen().keys.size() >= expected.size(); }, 10'000));
        EXPECT_EQ(portal->seen().keys, expected);
        ASSERT_TRUE(runTask(keyboard.type(QStringLiteral("x"))));
        EXPECT_EQ(portal->sessions, 1) << "the user is asked once";
        // If no selection was recorded, value(0) gives an empty map and the checks fail without an
        // out-of-range read.
        const QVariantMap selected = portal->seen().selections.value(0);
        EXPECT_EQ(selected.value(QStringLiteral("types")).toUInt(), 1u) << "the keyboard alone";
        EXPECT_EQ(selected.value(QStringLiteral("persist_mode")).toUInt(), 2u);
        EXPECT_FALSE(selected.contains(QStringLiteral("restore_token")));
    }
    // The next run of the helper brings the token the approval gave.
    EXPECT_EQ(settings->value(QLatin1String(RemoteDesktopKeyboard::restoreTokenKey)).toString(),
              QStringLiteral("token-1"));
    RemoteDesktopKeyboard again(*client, settings.get());
    ASSERT_TRUE(runTask(again.type(QStringLiteral("y"))));
    // The second selection carries the stored token, and the token from its own Start then
    // replaces it in the settings.
    EXPECT_EQ(portal->seen().selections.value(1).value(QStringLiteral("restore_token")).toString(),
              QStringLiteral("token-1"));
    EXPECT_EQ(settings->value(QLatin1String(RemoteDesktopKeyboard::restoreTokenKey)).toString(),
              QStringLiteral("token-2"));
}

TEST_F(RemoteDesktopKeyboardTest, ADeclinedSessionTypesNothingAndAsksAgainNextTime)
{
    servePortal();
    portal->startAnswer = 1;
    RemoteDesktopKeyboard keyboard(*client, settings.get());
    EXPECT_FALSE(runTask(keyboard.type(QStringLiteral("secret"))));
    portal->startAnswer = 0;
    // The same keyboard object must open a new session after the refusal, hence two sessions
    // below.
    EXPECT_TRUE(runTask(keyboard.type(QStringLiteral("ok"))));
    EXPECT_EQ(portal->sessions, 2);
    // Two characters, each pressed and released, make four events.
    ASSERT_TRUE(waitUntil([&] { return portal->seen().keys.size() == 4; }, 10'000));
    // The list spans both attempts, so an "o" in front shows that nothing of the declined text was
    // typed.
    EXPECT_EQ(portal->seen().keys.first().first, int(u'o'));
}

} // namespace
} // namespace tessary::test

#include "RemoteDesktopKeyboardTest.moc"

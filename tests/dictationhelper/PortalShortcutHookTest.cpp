// The shortcut through a global-shortcuts portal on a private session bus: the session and the
// binding the helper asks for, and the portal's press and release driving hold-to-talk.
#include "QuibbDictation/shortcut/PortalShortcutHook.h"

#include "tests/dictationhelper/FakePortal.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/Wait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>

#include <atomic>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// Must equal the Q_CLASSINFO name below: method calls arrive under that one, while press() builds
// its signals by hand under this one.
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// The global-shortcuts portal: the session, the bindings asked for, and the press and release.
class FakeShortcutsPortal : public FakePortal {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    using FakePortal::FakePortal;
    uint version() const { return 1; }

    // CreateSession hands this path out and press() sends it by default, so a plain press belongs
    // to the session the helper was given.
    QString session = QStringLiteral("/org/freedesktop/portal/desktop/session/1/tessary_dictation");
    // Atomic because the test sets it on its own thread and BindShortcuts reads it on the
    // portal's. Set it before the hook starts, or the binding may already have been answered with
    // 0.
    std::atomic<uint> bindAnswer = 0; // 1: the user declined

    // What the helper bound (the portal answers on a thread of its own).
    QList<PortalShortcut> bound() const
    {
        // Returns a copy made under the lock, so a test can walk the list while the portal's
        // thread writes a new one.
        const QMutexLocker lock(&mutex_);
        return bound_;
    }

    // Sends one edge of a key, so a full tap takes two calls. An empty inSession stands for the
    // portal's own session.
    void press(bool down, const QString& id = QString::fromLatin1(PortalShortcutHook::shortcutID),
               QString inSession = {})
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            FakePortal::path, shortcutsInterface, down ? QStringLiteral("Activated") : QStringLiteral("Deactivated"));
        // The wrapping fixes the D-Bus types: object path, string, unsigned 64-bit, map. A bare
        // QString for the session would go out as a string, and a bare 0 as a 32-bit integer.
        signal << QVariant::fromValue(QDBusObjectPath(inSession.isEmpty() ? session : inSession)) << id << qulonglong(0)
               << QVariantMap{};
        bus_.send(signal);
    }

public Q_SLOTS:
    // The handle goes back as a string, though the signals in press() carry the same text as an
    // object path.
    QDBusObjectPath CreateSession(const QVariantMap& options)
    {
        return answer(options, 0, {{QStringLiteral("session_handle"), session}});
    }
    QDBusObjectPath BindShortcuts(const QDBusObjectPath&, const QList<tessary::PortalShortcut>& shortcuts,
                                  const QString&, const QVariantMap& options)
    {
        {
            // The list is recorded before the answer goes out, even when the binding is declined,
            // and the lock is released before answer() runs.
            const QMutexLocker lock(&mutex_);
            bound_ = shortcuts;
        }
        return answer(options, bindAnswer, {});
    }

private:
    mutable QMutex mutex_;
    QList<PortalShortcut> bound_;
};

// Each test gets a bus of its own with no portal on it until servePortal() is called, which lets
// the first test see a desktop without one.
class PortalShortcutHookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus.start();
        // A fatal failure in SetUp skips the test body, so no test runs without a bus.
        ASSERT_FALSE(bus.address.isEmpty());
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus.address, QStringLiteral("shortcut-client")));
    }
    void servePortal() { ASSERT_TRUE(portal.serve(bus.address)); }
    void TearDown() override
    {
        // The hook goes first, while its connection and the portal are still there. Any
        // GlobalShortcut local to the test body is already gone.
        hook.reset();
        // Frees the name for the next test. Connecting again under a name still in use would give
        // back the old connection, to the previous test's bus.
        QDBusConnection::disconnectFromBus(QStringLiteral("shortcut-client"));
        portal.stop();
    }

    PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> client;
    ServedPortal<FakeShortcutsPortal> portal{QStringLiteral("fake-shortcuts-portal")};
    std::shared_ptr<PortalShortcutHook> hook;
    DictationTrigger trigger = DictationTrigger::rightOption;
};

TEST_F(PortalShortcutHookTest, WithoutThePortalThereIsNoShortcut)
{
    EXPECT_FALSE(PortalShortcutHook::available(*client));
    hook = std::make_shared<PortalShortcutHook>(*client);
    EXPECT_FALSE(hook->start([](const ShortcutKeyEvent&) {}));
    EXPECT_FALSE(hook->running());
}

TEST_F(PortalShortcutHookTest, ThePortalsPressAndReleaseHoldAndStopATake)
{
    servePortal();
    ASSERT_TRUE(PortalShortcutHook::available(*client));
    // The callback reads the fixture's trigger when it is called, so a later assignment reaches
    // the hook without a restart.
    hook = std::make_shared<PortalShortcutHook>(*client, [this] { return trigger; });
    GlobalShortcut shortcut(hook);
    std::vector<DictationShortcutState::Action> actions;
    shortcut.action = [&](DictationShortcutState::Action a) { actions.push_back(a); };
    shortcut.setTrigger(trigger);
    ASSERT_TRUE(shortcut.start());
    // start() can return true before the portal has seen the request, so the test waits for the
    // binding to be recorded.
    ASSERT_TRUE(waitUntil([&] { return !portal->bound().isEmpty(); }, 10'000));
    EXPECT_EQ(portal->bound().first().id, QStringLiteral("dictate"));

    // Another session's press, or another shortcut's, is not ours.
    portal->press(true, QStringLiteral("dictate"), QStringLiteral("/org/freedesktop/portal/desktop/session/1/other"));
    portal->press(true, QStringLiteral("other"));
    // One sender's messages keep their order on the bus, so both foreign presses reach the helper
    // before this one.
    portal->press(true);
    ASSERT_TRUE(waitUntil([&] { return actions.size() == 1; }, 10'000));
    EXPECT_EQ(actions[0], DictationShortcutState::Action::begin);
    portal->press(false);
    ASSERT_TRUE(waitUntil([&] { return actions.size() == 2; }, 10'000));
    EXPECT_EQ(actions[1], DictationShortcutState::Action::stop);

    // The chosen trigger is the one the portal's press stands for.
    trigger = DictationTrigger::controlOption;
    // The hook's callback and the GlobalShortcut each have their own idea of the trigger, so both
    // are changed to agree.
    shortcut.setTrigger(trigger);
    portal->press(true);
    ASSERT_TRUE(waitUntil([&] { return actions.size() == 3; }, 10'000));
    EXPECT_EQ(actions[2], DictationShortcutState::Action::begin);
}

TEST_F(PortalShortcutHookTest, HandsFreeAndCancelAreShortcutsOfTheirOwn)
{
    using A = DictationShortcutState::Action;
    servePortal();
    hook = std::make_shared<PortalShortcutHook>(*client, [this] { return trigger; });
    GlobalShortcut shortcut(hook);
    std::vector<A> actions;
    // Empty until the callback runs, which tells "never called" from "called with false".
    std::optional<bool> handsFree;
    shortcut.action = [&](A a) { actions.push_back(a); };
    shortcut.handsFreeChanged = [&](bool on) { handsFree = on; };
    shortcut.setTrigger(trigger);
    ASSERT_TRUE(shortcut.start());
    ASSERT_TRUE(waitUntil([&] { return portal->bound().size() == 3; }, 10'000));
    QStringList ids;
    for (const PortalShortcut& bound : portal->bound())
        ids << bound.id;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("dictate"), QStringLiteral("dictate-hands-free"),
                                QStringLiteral("cancel-dictation")}));
    const auto tap = [&](const char* id) {
        portal->press(true, QString::fromLatin1(id));
        portal->press(false, QString::fromLatin1(id));
    };
    // Counts run over the whole test, as the list is never cleared: begin 1, stop 2, begin 3,
    // cancel 4, begin 5.
    const auto waitFor = [&](size_t count) { return waitUntil([&] { return actions.size() == count; }, 10'000); };

    // From idle the hands-free shortcut begins a take that goes on with nothing held; again, it stops.
    tap(PortalShortcutHook::handsFreeID);
    ASSERT_TRUE(waitFor(1));
    EXPECT_EQ(actions, std::vector<A>{A::begin});
    EXPECT_EQ(handsFree, true);
    EXPECT_TRUE(shortcut.state.active);
    tap(PortalShortcutHook::handsFreeID);
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(actions.back(), A::stop);
    EXPECT_FALSE(shortcut.state.active);

    // Held, then made hands-free: releasing the hold leaves it running; cancel ends it.
    portal->press(true);
    ASSERT_TRUE(waitFor(3));
    tap(PortalShortcutHook::handsFreeID);
    portal->press(false);
    // Releasing the hold should produce no action, so there is no count to wait for. The test
    // waits for the held state to clear, then checks that the count is still 3.
    ASSERT_TRUE(waitUntil([&] { return !shortcut.state.held; }, 10'000));
    EXPECT_EQ(actions.size(), 3u);
    EXPECT_TRUE(shortcut.state.handsFree);
    tap(PortalShortcutHook::cancelID);
    ASSERT_TRUE(waitFor(4));
    EXPECT_EQ(actions.back(), A::cancel);

    // Cancel with nothing running does nothing.
    tap(PortalShortcutHook::cancelID);
    // An ignored cancel leaves nothing to wait for, so a real press follows it. Had the cancel
    // produced an action, the fifth would not be this begin, or the count would pass 5.
    portal->press(true);
    ASSERT_TRUE(waitFor(5));
    EXPECT_EQ(actions.back(), A::begin);
}

TEST_F(PortalShortcutHookTest, ADeclinedBindingLosesTheShortcut)
{
    servePortal();
    portal->bindAnswer = 1;
    hook = std::make_shared<PortalShortcutHook>(*client);
    std::vector<ShortcutKeyEvent::Kind> events;
    // Starting succeeds even though the binding will be refused: the refusal comes later, as a
    // single hookLost event, and running() turns false.
    ASSERT_TRUE(hook->start([&](const ShortcutKeyEvent& e) { events.push_back(e.kind); }));
    ASSERT_TRUE(waitUntil([&] { return !hook->running(); }, 10'000));
    EXPECT_EQ(events, std::vector<ShortcutKeyEvent::Kind>{ShortcutKeyEvent::Kind::hookLost});
}

} // namespace
} // namespace tessary::test

#include "PortalShortcutHookTest.moc"

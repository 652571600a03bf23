// Notifications go to the desktop's notification service; a click comes back with the payload.
#include "Tessary/platform/DesktopNotificationCenter.h"

#include "tests/support/PrivateSessionBus.h"
#include "tests/support/Wait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// Qt exports the slots under the interface name given in Q_CLASSINFO, so calls sent to
// org.freedesktop.Notifications land here. The object lives on a thread of its own and can take
// calls while the test's thread is busy or blocked.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Written on the service's thread. The test reads it only through blocking queued calls to
    // that thread, so it needs no lock.
    QStringList calls;

public slots:
    // Qt matches an incoming call to a slot by name and argument types, so the parameters the test
    // ignores must stay in the signature.
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(replaces);
        Q_UNUSED(icon);
        Q_UNUSED(hints);
        Q_UNUSED(timeout);
        calls << QStringLiteral("Notify %1|%2|%3|%4").arg(app, summary, body, actions.join(','));
        // A fixed id, so the test can follow it through: show() reports 7, the click names 7 and
        // the close must ask for 7.
        return 7;
    }
    void CloseNotification(uint id) { calls << QStringLiteral("Close %1").arg(id); }
};

} // namespace

TEST(DesktopNotificationCenter, ShowsThroughTheServiceAndReportsClicks)
{
    test::PrivateSessionBus bus;
    bus.start();
    QThread thread;
    auto* service = new FakeNotifications;
    service->moveToThread(&thread);
    thread.start();
    {
        // Two named connections make the service and the client separate peers on the private bus.
        // The names are what disconnectFromBus needs later.
        QDBusConnection server = QDBusConnection::connectToBus(bus.address, QStringLiteral("fake-notifications"));
        ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), service,
                                          QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));

        DesktopNotificationCenter center(QDBusConnection::connectToBus(bus.address, QStringLiteral("notify-client")));
        const QJsonObject payload{{"deep_link_url", "tessaryhq://chat"}};
        std::optional<uint> shownID;
        center.show(QStringLiteral("Quibb"), QStringLiteral("a <b>reply</b>"), payload, [&](uint id) { shownID = id; });
        EXPECT_FALSE(shownID) << "the window's thread does not wait for the service";
        ASSERT_TRUE(test::waitUntil([&] { return shownID.has_value(); }, 10000));
        EXPECT_EQ(shownID, 7u);

        QJsonObject clicked;
        QEventLoop loop;
        QObject::connect(&center, &DesktopNotificationCenter::activated, &loop, [&](const QJsonObject& o) {
            clicked = o;
            loop.quit();
        });
        // Without the signal the loop ends here with clicked still empty, so the comparison fails
        // instead of the test hanging.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit); // guard only
        QDBusMessage click = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                        QStringLiteral("org.freedesktop.Notifications"),
                                                        QStringLiteral("ActionInvoked"));
        // The id is the one Notify returned and the key is the first half of the "default,Open"
        // action pair.
        click << uint(7) << QStringLiteral("default");
        ASSERT_TRUE(server.send(click));
        loop.exec();
        EXPECT_EQ(clicked, payload);

        center.removeAllDelivered();
        // The close goes without waiting; the connection is let go once the service has it, not while its
        // answer is on the way.
        const auto serviceCalls = [&] {
            QStringList now;
            // Runs the lambda on the service's thread and waits for it. Called from that same
            // thread it would deadlock.
            QMetaObject::invokeMethod(
                service, [&] { now = service->calls; }, Qt::BlockingQueuedConnection);
            return now;
        };
        EXPECT_TRUE(test::waitUntil([&] { return serviceCalls().contains(QStringLiteral("Close 7")); }, 10000));
        QDBusConnection::disconnectFromBus(QStringLiteral("notify-client"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    QStringList calls;
    QMetaObject::invokeMethod(
        service, [&] { calls = service->calls; }, Qt::BlockingQueuedConnection);
    // The body arrives with its markup escaped, so <b> shows as text. value(0) yields an empty
    // string when nothing was recorded, which fails the check without an out-of-range access.
    EXPECT_EQ(calls.value(0), QStringLiteral("Notify Tessary|Quibb|a &lt;b&gt;reply&lt;/b&gt;|default,Open"));
    // Queued before quit() so that the service is destroyed on the thread it lives in; wait() must
    // return before the QThread goes out of scope.
    QMetaObject::invokeMethod(service, &QObject::deleteLater);
    thread.quit();
    thread.wait();
}

#include "DesktopNotificationsTest.moc"

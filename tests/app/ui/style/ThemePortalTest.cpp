// The theme traits read from a settings portal on a private session bus.
#include "Tessary/ui/style/ThemeTraitsSource.h"

#include "tests/support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QMap<QString, QVariant> values;

public slots:
    QDBusVariant ReadOne(const QString& ns, const QString& key)
    {
        const auto it = values.constFind(ns + '/' + key);
        if (it == values.constEnd()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such key"));
            return {};
        }
        return QDBusVariant(it.value());
    }
};

// A private dbus-daemon with the fake portal served from its own thread.
struct PortalBus : ::testing::Test {
    test::PrivateSessionBus bus;
    QString address;
    QThread thread;
    FakePortal* portal = nullptr;

    void SetUp() override
    {
        bus.start();
        address = bus.address;

        portal = new FakePortal;
        portal->values.insert("org.freedesktop.appearance/color-scheme", uint(1));
        portal->values.insert("org.freedesktop.appearance/contrast", uint(1));
        portal->values.insert("org.gnome.desktop.interface/enable-animations", false);
        portal->moveToThread(&thread);
        thread.start();
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("fake-portal"));
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("theme-client"));
        QMetaObject::invokeMethod(portal, &QObject::deleteLater);
        thread.quit();
        thread.wait();
        Theme::setTraits({});
    }
};

} // namespace

TEST_F(PortalBus, TraitsComeFromThePortalAndFollowItsChanges)
{
    ThemeTraitsSource source(QDBusConnection::connectToBus(address, QStringLiteral("theme-client")));
    source.start();
    EXPECT_EQ(source.portal().colorScheme, 1u);
    EXPECT_EQ(Theme::traits(), (ThemeTraits{.dark = true, .highContrast = true, .reduceMotion = true}));

    QEventLoop loop;
    QObject::connect(&source, &ThemeTraitsSource::traitsChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // guard only: the signal ends the wait
    QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                      QStringLiteral("org.freedesktop.portal.Settings"),
                                                      QStringLiteral("SettingChanged"));
    changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
            << QVariant::fromValue(QDBusVariant(uint(2)));
    ASSERT_TRUE(QDBusConnection(QStringLiteral("fake-portal")).send(changed));
    loop.exec();
    EXPECT_FALSE(Theme::traits().dark);
    EXPECT_TRUE(Theme::traits().highContrast);
}

#include "ThemePortalTest.moc"

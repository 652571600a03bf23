// The theme traits read from a settings portal on a private session bus.
#include "Tessary/ui/style/ThemeTraitsSource.h"

#include "Tessary/ui/style/Palette.h"

#include "tests/support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>

#include <atomic>
#include <memory>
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
    std::atomic<int> calls = 0;

public slots:
    // One answer for every namespace asked for; nothing else is offered, so a reader that asks
    // key by key gets nothing.
    QMap<QString, QVariantMap> ReadAll(const QStringList& namespaces)
    {
        ++calls;
        QMap<QString, QVariantMap> answer;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const QString ns = it.key().section(u'/', 0, 0);
            if (namespaces.contains(ns))
                answer[ns].insert(it.key().section(u'/', 1), it.value());
        }
        return answer;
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

        qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
        portal = new FakePortal;
        portal->values.insert("org.freedesktop.appearance/color-scheme", uint(1));
        portal->values.insert("org.freedesktop.appearance/contrast", uint(1));
        portal->values.insert("org.gnome.desktop.interface/enable-animations", false);
        portal->values.insert("org.gnome.desktop.interface/cursor-blink-time", 900);
        portal->values.insert("org.gnome.desktop.interface/cursor-blink-timeout", 4);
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

TEST_F(PortalBus, TraitsComeFromOneAnswerOfThePortalAndFollowItsChanges)
{
    const auto darkPalette = [] { return QApplication::palette().color(QPalette::Window).lightness() < 128; };
    // The platform's palette here is light; the portal prefers dark.
    const QPalette before = QApplication::palette();
    ASSERT_FALSE(darkPalette());
    auto owned =
        std::make_unique<ThemeTraitsSource>(QDBusConnection::connectToBus(address, QStringLiteral("theme-client")));
    ThemeTraitsSource& source = *owned;
    std::vector<CursorBlink> blinks;
    QObject::connect(&source, &ThemeTraitsSource::cursorBlinkChanged,
                     [&](const CursorBlink& b) { blinks.push_back(b); });
    source.start();
    // Nothing waited on the bus: the palette's traits hold until the answer comes.
    EXPECT_FALSE(source.settled());
    EXPECT_FALSE(source.portal().colorScheme);
    {
        QEventLoop settle;
        QObject::connect(&source, &ThemeTraitsSource::settledChanged, &settle, &QEventLoop::quit);
        QTimer::singleShot(10000, &settle, &QEventLoop::quit); // guard only
        settle.exec();
    }
    ASSERT_TRUE(source.settled());
    EXPECT_EQ(portal->calls.load(), 1) << "one ReadAll for every setting";
    EXPECT_EQ(source.portal().colorScheme, 1u);
    EXPECT_EQ(Theme::traits(), (ThemeTraits{.dark = true, .highContrast = true, .reduceMotion = true}));
    ASSERT_FALSE(blinks.empty());
    EXPECT_EQ(blinks.back(), (CursorBlink{.periodMs = 900, .timeoutSeconds = 4}));
    // Qt's own widgets and text drawn in the palette's ink take the scheme too, not only the
    // application's named colours.
    EXPECT_TRUE(darkPalette());
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), Palette::primaryText().current());
    {
        QLabel label(QStringLiteral("Me"));
        EXPECT_EQ(label.palette().color(label.foregroundRole()), Palette::primaryText().current());
    }

    // The desktop announces another scheme; the wait ends with the traits that follow it.
    const auto announceScheme = [&](uint scheme) {
        QEventLoop loop;
        QObject::connect(&source, &ThemeTraitsSource::traitsChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit); // guard only: the signal ends the wait
        QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                          QStringLiteral("org.freedesktop.portal.Settings"),
                                                          QStringLiteral("SettingChanged"));
        changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
                << QVariant::fromValue(QDBusVariant(scheme));
        EXPECT_TRUE(QDBusConnection(QStringLiteral("fake-portal")).send(changed));
        loop.exec();
    };
    announceScheme(2);
    EXPECT_FALSE(Theme::traits().dark);
    EXPECT_TRUE(Theme::traits().highContrast);
    // Back to the scheme the platform made its palette for: that palette again.
    EXPECT_EQ(QApplication::palette(), before);

    // Gone dark once more and then done with, the source leaves the palette it found.
    announceScheme(1);
    EXPECT_TRUE(darkPalette());
    owned.reset();
    EXPECT_EQ(QApplication::palette(), before);
}

#include "ThemePortalTest.moc"

#pragma once

#include "Tessary/ui/style/Theme.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QPalette>

#include <optional>

class QDBusPendingCallWatcher;

namespace tessary {

// What the desktop settings portal answered; an unanswered key stays empty.
struct PortalAppearance {
    std::optional<uint> colorScheme; // org.freedesktop.appearance color-scheme: 1 prefers dark, 2 light
    std::optional<uint> contrast; // org.freedesktop.appearance contrast: 1 is high
    std::optional<bool> enableAnimations; // org.gnome.desktop.interface enable-animations
    std::optional<bool> cursorBlink; // org.gnome.desktop.interface cursor-blink
    std::optional<int> cursorBlinkTime; // org.gnome.desktop.interface cursor-blink-time, milliseconds
    std::optional<int> cursorBlinkTimeout; // org.gnome.desktop.interface cursor-blink-timeout, seconds
};

// How the text cursor blinks on this desktop: its period (0 when it doesn't blink) and how long
// after the last input it goes on blinking.
struct CursorBlink {
    static constexpr int desktopDefaultTimeoutSeconds = 10; // GNOME's own

    // Empty: the period the platform theme gave.
    std::optional<int> periodMs;
    int timeoutSeconds = desktopDefaultTimeoutSeconds;

    bool operator==(const CursorBlink&) const = default;
    static CursorBlink from(const PortalAppearance& portal);
};

// Keeps Theme's traits current: from the settings portal over D-Bus where it answers,
// otherwise from the application palette. The portal is read once, in one asynchronous ReadAll:
// nothing waits on the bus.
class ThemeTraitsSource : public QObject {
    Q_OBJECT
public:
    explicit ThemeTraitsSource(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~ThemeTraitsSource() override;

    static ThemeTraits traitsFrom(const PortalAppearance& portal, const QPalette& palette);
    // The settings of the namespaces read, from a ReadAll answer (a{sa{sv}}).
    static PortalAppearance appearanceFrom(const QVariant& readAllAnswer);
    // The application palette for an appearance, drawn from the application's own colours: what text
    // and controls that take Qt's palette show once the desktop changed its scheme under a running
    // application.
    static QPalette paletteFor(const ThemeTraits& traits);

    // Installs the palette's traits at once, asks the portal and listens for later changes; the
    // portal's answer, when it comes, replaces them.
    void start();
    const PortalAppearance& portal() const { return portal_; }
    // True once the portal answered or failed to.
    bool settled() const { return settled_; }
    CursorBlink cursorBlink() const { return CursorBlink::from(portal_); }

signals:
    void traitsChanged(const tessary::ThemeTraits& traits);
    void cursorBlinkChanged(const tessary::CursorBlink& blink);
    void settledChanged();

private slots:
    void settingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

private:
    void answered(QDBusPendingCallWatcher* watcher);
    static bool take(PortalAppearance& into, const QString& ns, const QString& key, const QVariant& value);
    void apply();
    void followScheme(const ThemeTraits& traits);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QDBusConnection bus_;
    PortalAppearance portal_;
    CursorBlink blink_;
    bool settled_ = false;
    // The palette the platform gave at start, for the scheme it was made for, and whether this source
    // replaced it since.
    QPalette startPalette_;
    bool paletteReplaced_ = false;
};

} // namespace tessary

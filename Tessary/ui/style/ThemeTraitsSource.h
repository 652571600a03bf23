#pragma once

#include "Tessary/ui/style/Theme.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QPalette>

#include <optional>

namespace tessary {

// What the desktop settings portal answered; an unanswered key stays empty.
struct PortalAppearance {
    std::optional<uint> colorScheme;      // org.freedesktop.appearance color-scheme: 1 prefers dark, 2 light
    std::optional<uint> contrast;         // org.freedesktop.appearance contrast: 1 is high
    std::optional<bool> enableAnimations; // org.gnome.desktop.interface enable-animations
};

// Keeps Theme's traits current: from the settings portal over D-Bus where it answers,
// otherwise from the application palette.
class ThemeTraitsSource : public QObject {
    Q_OBJECT
public:
    explicit ThemeTraitsSource(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    static ThemeTraits traitsFrom(const PortalAppearance& portal, const QPalette& palette);

    // Asks the portal once and installs the result in Theme; listens for later changes.
    void start();
    const PortalAppearance& portal() const { return portal_; }

signals:
    void traitsChanged(const tessary::ThemeTraits& traits);

private slots:
    void settingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

private:
    std::optional<QVariant> readOne(const QString& ns, const QString& key);
    void apply();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QDBusConnection bus_;
    PortalAppearance portal_;
};

} // namespace tessary

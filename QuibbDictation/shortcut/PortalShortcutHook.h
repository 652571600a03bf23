#pragma once

#include "QuibbDictation/shortcut/GlobalShortcut.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QVariantMap>

namespace tessary {

// One shortcut as the desktop's global-shortcuts portal names it: an id and its properties.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

// The shortcut where the desktop offers the org.freedesktop.portal.GlobalShortcuts portal (Wayland
// sessions of desktops that have it): a "dictate" shortcut bound through a session of the portal,
// its press and release arriving as the trigger going down and up, and two more standing in for
// Space (hands-free) and Escape (cancel). The desktop chooses and shows the keys; no key of the
// session is seen here, and none is taken, so `take` does nothing.
class PortalShortcutHook : public QObject, public KeyboardHook {
    Q_OBJECT
public:
    explicit PortalShortcutHook(
        QDBusConnection bus = QDBusConnection::sessionBus(),
        std::function<DictationTrigger()> trigger = [] { return DictationTrigger(DictationTrigger::globe); });

    bool start(std::function<void(const ShortcutKeyEvent&)> handler) override;
    void stop() override;
    bool running() const override { return running_; }
    void take(bool, bool) override { }

    // Whether the session's portal has global shortcuts (answered within a short timeout).
    static bool available(QDBusConnection bus = QDBusConnection::sessionBus());

    static constexpr const char* shortcutID = "dictate";
    static constexpr const char* handsFreeID = "dictate-hands-free";
    static constexpr const char* cancelID = "cancel-dictation";

private Q_SLOTS:
    void onSessionCreated(uint response, const QVariantMap& results);
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);
    void onDeactivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                       const QVariantMap& options);
    void onBound(uint response, const QVariantMap& results);

private:
    void pressed(bool down);
    void tap(ShortcutKeyEvent::Key key);
    ShortcutKeyEvent triggerEvent(bool down) const;

    QDBusConnection bus_;
    std::function<DictationTrigger()> trigger_;
    std::function<void(const ShortcutKeyEvent&)> handler_;
    QString session_;
    bool running_ = false;
    bool down_ = false;
    int requests_ = 0;
};

} // namespace tessary

Q_DECLARE_METATYPE(tessary::PortalShortcut)

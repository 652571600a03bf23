#include "QuibbDictation/shortcut/PortalShortcutHook.h"

#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>

namespace tessary {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
constexpr int answerTimeoutMS = 500;

void registerTypes()
{
    static const bool done = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

PortalShortcutHook::PortalShortcutHook(QDBusConnection bus, std::function<DictationTrigger()> trigger)
    : m_bus(std::move(bus)), m_trigger(std::move(trigger))
{
    registerTypes();
}

bool PortalShortcutHook::available(QDBusConnection bus)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << shortcutsInterface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, answerTimeoutMS);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString PortalShortcutHook::requestPath(const QString& token) const
{
    // The portal names a request after the caller's unique name and the token it chose.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

bool PortalShortcutHook::start(std::function<void(const ShortcutKeyEvent&)> handler)
{
    if (m_running)
        return true;
    if (!m_bus.isConnected() || !available(m_bus))
        return false;
    m_handler = std::move(handler);
    const QString token = QStringLiteral("tessary_session_%1").arg(++m_requests);
    // Listen before asking: the answer may come before the call returns.
    m_bus.connect(portalService, requestPath(token), requestInterface, QStringLiteral("Response"), this,
                  SLOT(onSessionCreated(uint, QVariantMap)));
    m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Deactivated"), this,
                  SLOT(onDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    QDBusMessage create =
        QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, QStringLiteral("CreateSession"));
    create << QVariantMap{{QStringLiteral("handle_token"), token},
                          {QStringLiteral("session_handle_token"), QStringLiteral("tessary_dictation")}};
    m_bus.asyncCall(create);
    m_running = true;
    return true;
}

void PortalShortcutHook::onSessionCreated(uint response, const QVariantMap& results)
{
    if (!m_running || response != 0) {
        stop();
        return;
    }
    m_session = results.value(QStringLiteral("session_handle")).toString();
    const QString token = QStringLiteral("tessary_bind_%1").arg(++m_requests);
    m_bus.connect(portalService, requestPath(token), requestInterface, QStringLiteral("Response"), this,
                  SLOT(onBound(uint, QVariantMap)));
    QDBusMessage bind =
        QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, QStringLiteral("BindShortcuts"));
    // The portal tells only of a shortcut's press and release, so hands-free and cancel (Space and
    // Escape with the keys of the session) are shortcuts of their own, keys chosen in the desktop.
    const QList<PortalShortcut> shortcuts{
        {QString::fromLatin1(shortcutID), {{QStringLiteral("description"), QStringLiteral("Hold to dictate")}}},
        {QString::fromLatin1(handsFreeID),
         {{QStringLiteral("description"), QStringLiteral("Start or stop hands-free dictation")}}},
        {QString::fromLatin1(cancelID), {{QStringLiteral("description"), QStringLiteral("Cancel dictation")}}}};
    bind << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    m_bus.asyncCall(bind);
}

void PortalShortcutHook::onBound(uint response, const QVariantMap&)
{
    // The user declined the binding: the shortcut is lost like a tap that went away.
    if (response != 0 && m_running) {
        if (m_handler)
            m_handler(ShortcutKeyEvent{ShortcutKeyEvent::Kind::hookLost});
        stop();
    }
}

void PortalShortcutHook::onActivated(const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
{
    if (session.path() != m_session)
        return;
    if (id == QLatin1String(shortcutID))
        pressed(true);
    else if (id == QLatin1String(handsFreeID))
        tap(ShortcutKeyEvent::Key::space);
    else if (id == QLatin1String(cancelID))
        tap(ShortcutKeyEvent::Key::escape);
}

void PortalShortcutHook::onDeactivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                       const QVariantMap&)
{
    if (session.path() == m_session && id == QLatin1String(shortcutID))
        pressed(false);
}

ShortcutKeyEvent PortalShortcutHook::triggerEvent(bool down) const
{
    ShortcutKeyEvent event;
    event.kind = ShortcutKeyEvent::Kind::modifiersChanged;
    switch (m_trigger().value()) {
    case DictationTrigger::globe:
        event.key = ShortcutKeyEvent::Key::globe;
        event.modifiers.globe = down;
        break;
    case DictationTrigger::rightOption:
        event.key = ShortcutKeyEvent::Key::rightAlt;
        event.modifiers.rightAlt = event.modifiers.alt = down;
        break;
    case DictationTrigger::controlOption:
        event.key = ShortcutKeyEvent::Key::control;
        event.modifiers.control = event.modifiers.alt = down;
        break;
    }
    return event;
}

// The trigger's own keys going down or up, whichever trigger is chosen.
void PortalShortcutHook::pressed(bool down)
{
    if (!m_running || !m_handler || down == m_down)
        return;
    m_down = down;
    m_handler(triggerEvent(down));
}

// Space or Escape typed with the trigger held, as on a keyboard the helper watches itself: the
// trigger goes down around it when the hold shortcut is not held, so the rules read it the same.
void PortalShortcutHook::tap(ShortcutKeyEvent::Key key)
{
    if (!m_running || !m_handler)
        return;
    const bool wrap = !m_down && key == ShortcutKeyEvent::Key::space;
    ShortcutKeyEvent down;
    down.key = key;
    down.modifiers = (wrap || m_down) ? triggerEvent(true).modifiers : ShortcutKeyEvent::Modifiers{};
    ShortcutKeyEvent up = down;
    up.kind = ShortcutKeyEvent::Kind::keyUp;
    std::vector<ShortcutKeyEvent> events;
    if (wrap)
        events.push_back(triggerEvent(true));
    events.insert(events.end(), {down, up});
    if (wrap)
        events.push_back(triggerEvent(false));
    // The handler may stop us on the way: nothing more is sent then.
    for (const ShortcutKeyEvent& event : events) {
        if (!m_running || !m_handler)
            return;
        m_handler(event);
    }
}

void PortalShortcutHook::stop()
{
    if (!m_session.isEmpty()) {
        m_bus.asyncCall(QDBusMessage::createMethodCall(
            portalService, m_session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
    }
    m_bus.disconnect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                     SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_bus.disconnect(portalService, portalPath, shortcutsInterface, QStringLiteral("Deactivated"), this,
                     SLOT(onDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_session.clear();
    m_running = false;
    m_down = false;
}

} // namespace tessary

/*
 * Speaks to the desktop's global-shortcuts portal over D-Bus and turns its signals into the key
 * events that decideShortcut() reads. start() only sends the first request; the rest runs from
 * signals: onSessionCreated() keeps the session's path and asks for the bindings, onBound() hears
 * whether they were granted, and Activated and Deactivated reach the handler through pressed() and
 * tap(). session_ filters those two signals, and running_, true from the first request on, ends
 * all delivery once stop() clears it.
 */
#include "QuibbDictation/shortcut/PortalShortcutHook.h"

#include "TessaryCore/base/DesktopPortal.h"

#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>

namespace tessary {

namespace {

const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
constexpr int answerTimeoutMS = 500;

void registerTypes()
{
    // The static initialiser runs once however many hooks are made; without the registration
    // QtDBus could not marshal the shortcut list sent with BindShortcuts.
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
    // The id, then the property map, in one structure: the (sa{sv}) the portal expects for each
    // shortcut. operator>> must read in the same order.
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
    : bus_(std::move(bus)), trigger_(std::move(trigger))
{
    registerTypes();
}

bool PortalShortcutHook::available(QDBusConnection bus)
{
    // Asking for the interface's version shows whether the portal has it; the number itself is not
    // read. An error, or no answer within answerTimeoutMS, gives false.
    QDBusMessage get =
        QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path,
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << shortcutsInterface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, answerTimeoutMS);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool PortalShortcutHook::start(std::function<void(const ShortcutKeyEvent&)> handler)
{
    if (running_)
        return true;
    if (!bus_.isConnected() || !available(bus_))
        return false;
    handler_ = std::move(handler);
    // The counter is not reset by stop(), so each request has its own reply path: a first start
    // uses tessary_session_1 and its binding tessary_bind_2.
    const QString token = QStringLiteral("tessary_session_%1").arg(++requests_);
    // Listen before asking: the answer may come before the call returns.
    bus_.connect(DesktopPortal::service, DesktopPortal::requestPath(bus_.baseService(), token),
                 DesktopPortal::requestInterface, QStringLiteral("Response"), this,
                 SLOT(onSessionCreated(uint, QVariantMap)));
    bus_.connect(DesktopPortal::service, DesktopPortal::path, shortcutsInterface, QStringLiteral("Activated"), this,
                 SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    bus_.connect(DesktopPortal::service, DesktopPortal::path, shortcutsInterface, QStringLiteral("Deactivated"), this,
                 SLOT(onDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    QDBusMessage create = QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path,
                                                         shortcutsInterface, QStringLiteral("CreateSession"));
    create << QVariantMap{{QStringLiteral("handle_token"), token},
                          {QStringLiteral("session_handle_token"), QStringLiteral("tessary_dictation")}};
    // Not waited for: the outcome comes with the Response signal, so returning true means asked,
    // not granted.
    bus_.asyncCall(create);
    running_ = true;
    return true;
}

void PortalShortcutHook::onSessionCreated(uint response, const QVariantMap& results)
{
    // An answer may come after stop(); running_ is false then and no binding is asked for. Zero is
    // the portal's code for success.
    if (!running_ || response != 0) {
        stop();
        return;
    }
    session_ = results.value(QStringLiteral("session_handle")).toString();
    const QString token = QStringLiteral("tessary_bind_%1").arg(++requests_);
    bus_.connect(DesktopPortal::service, DesktopPortal::requestPath(bus_.baseService(), token),
                 DesktopPortal::requestInterface, QStringLiteral("Response"), this, SLOT(onBound(uint, QVariantMap)));
    QDBusMessage bind = QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path, shortcutsInterface,
                                                       QStringLiteral("BindShortcuts"));
    // The portal tells only of a shortcut's press and release, so hands-free and cancel (Space and
    // Escape with the keys of the session) are shortcuts of their own, keys chosen in the desktop.
    const QList<PortalShortcut> shortcuts{
        {QString::fromLatin1(shortcutID), {{QStringLiteral("description"), QStringLiteral("Hold to dictate")}}},
        {QString::fromLatin1(handsFreeID),
         {{QStringLiteral("description"), QStringLiteral("Start or stop hands-free dictation")}}},
        {QString::fromLatin1(cancelID), {{QStringLiteral("description"), QStringLiteral("Cancel dictation")}}}};
    // The session goes as a QDBusObjectPath because the portal takes an object path there, not a
    // plain string.
    bind << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    bus_.asyncCall(bind);
}

void PortalShortcutHook::onBound(uint response, const QVariantMap&)
{
    // The user declined the binding: the shortcut is lost like a tap that went away.
    if (response != 0 && running_) {
        // The handler may call stop() itself; the call below then finds session_ empty and sends
        // no second Close.
        if (handler_)
            handler_(ShortcutKeyEvent{ShortcutKeyEvent::Kind::hookLost});
        stop();
    }
}

void PortalShortcutHook::onActivated(const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
{
    if (session.path() != session_)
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
    if (session.path() == session_ && id == QLatin1String(shortcutID))
        pressed(false);
}

ShortcutKeyEvent PortalShortcutHook::triggerEvent(bool down) const
{
    ShortcutKeyEvent event;
    event.kind = ShortcutKeyEvent::Kind::modifiersChanged;
    // The modifiers must satisfy triggerDown() for a press and fail it for a release. For
    // controlOption one event sets control and alt together, where a keyboard would send two.
    switch (trigger_().value()) {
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
    // A repeated Activated, or a Deactivated with no press before it, sends nothing.
    if (!running_ || !handler_ || down == down_)
        return;
    // Set before the call: the handler may call stop(), which clears down_, and that must not be
    // overwritten afterwards.
    down_ = down;
    handler_(triggerEvent(down));
}

// Space or Escape typed with the trigger held, as on a keyboard the helper watches itself: the
// trigger goes down around it when the hold shortcut is not held, so the rules read it the same.
void PortalShortcutHook::tap(ShortcutKeyEvent::Key key)
{
    if (!running_ || !handler_)
        return;
    // The rules take Space only with the trigger down, while Escape needs no trigger. With the
    // globe trigger and the hold shortcut up, a hands-free tap sends globe down, Space down, Space
    // up, globe up; with it held, just the two Space events.
    const bool wrap = !down_ && key == ShortcutKeyEvent::Key::space;
    ShortcutKeyEvent down;
    down.key = key;
    down.modifiers = (wrap || down_) ? triggerEvent(true).modifiers : ShortcutKeyEvent::Modifiers{};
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
        if (!running_ || !handler_)
            return;
        handler_(event);
    }
}

void PortalShortcutHook::stop()
{
    // Close is sent to the session's own path, so session_ is cleared only afterwards; before a
    // session exists there is nothing to close.
    if (!session_.isEmpty()) {
        bus_.asyncCall(QDBusMessage::createMethodCall(DesktopPortal::service, session_, DesktopPortal::sessionInterface,
                                                      QStringLiteral("Close")));
    }
    bus_.disconnect(DesktopPortal::service, DesktopPortal::path, shortcutsInterface, QStringLiteral("Activated"), this,
                    SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    bus_.disconnect(DesktopPortal::service, DesktopPortal::path, shortcutsInterface, QStringLiteral("Deactivated"),
                    this, SLOT(onDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    // handler_ stays set, because stop() may be called from inside it and clearing it would
    // destroy a function that is still running.
    session_.clear();
    running_ = false;
    // Left true, it would make the first press after a restart look like a duplicate in pressed().
    down_ = false;
}

} // namespace tessary

/*
 * Sends notifications over D-Bus and remembers the payload of each under the id the service
 * returns. A click comes back as a signal carrying that id, which is looked up to emit the
 * payload; closing a notification forgets it. Without a bus connection no signals are subscribed
 * and show() answers 0 at once.
 */
#include "Tessary/platform/DesktopNotificationCenter.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QVariantMap>

namespace tessary {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kTimeoutMs = 1000;
} // namespace

DesktopNotificationCenter::DesktopNotificationCenter(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus))
{
    if (!bus_.isConnected())
        return;
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
}

void DesktopNotificationCenter::show(const QString& title, const QString& body, const QJsonObject& userInfo,
                                     std::function<void(uint)> shown)
{
    if (!bus_.isConnected()) {
        if (shown)
            shown(0);
        return;
    }
    // In the arguments below, uint(0) asks for a new notification instead of replacing one,
    // "default" is the action a click on the notification itself invokes, and -1 leaves the
    // display time to the service.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The body is plain text from the backend; the service may read markup, so escape it.
    call << QStringLiteral("Tessary") << uint(0) << QString() << title << body.toHtmlEscaped()
         << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << QVariantMap{} << int(-1);
    // The watcher is a child of this object, so if the center is destroyed first, `shown` is not
    // called.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, userInfo, shown = std::move(shown)](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QDBusMessage reply = answered->reply();
                // An error reply, which includes running past kTimeoutMs, gives id 0, and nothing
                // is stored for it.
                const uint id = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                                    ? reply.arguments().constFirst().toUInt()
                                    : 0;
                if (id != 0)
                    delivered_.insert(id, userInfo);
                if (shown)
                    shown(id);
            });
}

void DesktopNotificationCenter::removeAllDelivered()
{
    const auto ids = delivered_.keys();
    delivered_.clear();
    for (uint id : ids) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
        call << id;
        // NoBlock sends the request without waiting for an answer.
        bus_.call(call, QDBus::NoBlock);
    }
}

void DesktopNotificationCenter::actionInvoked(uint id, const QString& action)
{
    // The service's signals can also concern other programs' notifications, so an unknown id is
    // ignored.
    const auto it = delivered_.constFind(id);
    if (it == delivered_.constEnd() || action != QStringLiteral("default"))
        return;
    // Copied because a receiver may call removeAllDelivered(), which would destroy the stored
    // entry during the signal.
    const QJsonObject userInfo = it.value();
    emit activated(userInfo);
}

void DesktopNotificationCenter::notificationClosed(uint id, uint)
{
    delivered_.remove(id);
}

} // namespace tessary

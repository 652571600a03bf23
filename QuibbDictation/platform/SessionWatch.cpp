/*
 * Listens to logind on the system bus and turns three events, sleep, lock and switching away, into
 * the one suspending signal. Sleep is watched as soon as the object is built; the other two need
 * the session's object path, which is asked for asynchronously first. One suspension may emit the
 * signal more than once, for instance a lock followed by sleep, so receivers must accept repeats.
 */
#include "QuibbDictation/platform/SessionWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>

#include <unistd.h>

namespace tessary {

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");

} // namespace

SessionWatch::SessionWatch(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    bus.connect(service, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    // Asked without waiting: the session's own signals are watched once logind has named it.
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("GetSessionByPID"));
    call << static_cast<quint32>(::getpid());
    // The watcher is a child of this object, so destroying the SessionWatch drops the pending
    // answer along with it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        const QDBusMessage reply = answered->reply();
        // Without a session, as for a process started outside a login, or after the five seconds
        // run out, only sleep stays watched.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
        if (path.isEmpty())
            return;
        QDBusConnection bus = QDBusConnection::systemBus();
        bus.connect(service, path, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"), this,
                    SLOT(locked()));
        bus.connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), this,
                    SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    });
}

// logind sends this signal with true before sleeping and with false after waking; only the first
// counts.
void SessionWatch::prepareForSleep(bool start)
{
    if (start)
        emit suspending();
}

void SessionWatch::locked()
{
    emit suspending();
}

// PropertiesChanged reports other properties too, so the key's presence is checked first: a
// missing Active would also read as false and look like a switch away.
void SessionWatch::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
{
    // A session switched away from is no longer active.
    if (interface == u"org.freedesktop.login1.Session" && changed.contains(QStringLiteral("Active"))
        && !changed.value(QStringLiteral("Active")).toBool())
        emit suspending();
}

} // namespace tessary

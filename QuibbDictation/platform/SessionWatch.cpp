#include "QuibbDictation/platform/SessionWatch.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>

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
    QDBusInterface manager(service, QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    manager.setTimeout(1000);
    const QDBusReply<QDBusObjectPath> session =
        manager.call(QStringLiteral("GetSessionByPID"), static_cast<quint32>(::getpid()));
    if (!session.isValid())
        return;
    const QString path = session.value().path();
    bus.connect(service, path, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"), this,
                SLOT(locked()));
    bus.connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void SessionWatch::prepareForSleep(bool start)
{
    if (start)
        emit suspending();
}

void SessionWatch::locked()
{
    emit suspending();
}

void SessionWatch::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
{
    // A session switched away from is no longer active.
    if (interface == u"org.freedesktop.login1.Session" && changed.contains(QStringLiteral("Active"))
        && !changed.value(QStringLiteral("Active")).toBool())
        emit suspending();
}

} // namespace tessary

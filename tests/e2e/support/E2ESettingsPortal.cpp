/*
 * Answers the desktop's settings portal over D-Bus with two appearance values, held in a map
 * behind a mutex. SettingsPortal writes them from the caller's thread through setValue, while
 * ReadAll runs on the service's own thread as bus calls arrive. start() has to come before set(),
 * which uses the service pointer without checking it.
 */
#include "tests/e2e/support/E2ESettingsPortal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QMutexLocker>

namespace tessary::e2e {

namespace {

const QString connectionName = QStringLiteral("e2e-settings-portal");
const QString appearance = QStringLiteral("org.freedesktop.appearance");

} // namespace

void SettingsPortalService::setValue(const QString& ns, const QString& key, uint value)
{
    {
        QMutexLocker lock(&lock_);
        values_[ns].insert(key, value);
    }
    QDBusMessage changed =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                   QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
    // Wrapped in a QDBusVariant so that the third argument goes out as a variant and not as a bare
    // uint.
    changed << ns << key << QVariant::fromValue(QDBusVariant(value));
    // start() sets its first values before the named connection exists, so those two sends reach
    // no bus and only the map changes.
    QDBusConnection(connectionName).send(changed);
}

QMap<QString, QVariantMap> SettingsPortalService::ReadAll(const QStringList& namespaces)
{
    QMutexLocker lock(&lock_);
    QMap<QString, QVariantMap> answer;
    for (const QString& ns : namespaces)
        if (values_.contains(ns))
            answer.insert(ns, values_.value(ns));
    return answer;
}

SettingsPortal::SettingsPortal() = default;

SettingsPortal::~SettingsPortal()
{
    // Null when start() was never called, and then neither thread nor connection exists to be torn
    // down.
    if (!service_)
        return;
    QDBusConnection::disconnectFromBus(connectionName);
    QMetaObject::invokeMethod(service_, &QObject::deleteLater);
    thread_.quit();
    thread_.wait();
}

QString SettingsPortal::start()
{
    // Qt can't marshal ReadAll's nested map as a reply until the type is registered.
    qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    service_ = new SettingsPortalService;
    service_->setValue(appearance, QStringLiteral("color-scheme"), uint(Scheme::light));
    service_->setValue(appearance, QStringLiteral("contrast"), 0);
    // Moved before it is registered on the bus, so that incoming calls run in thread_.
    service_->moveToThread(&thread_);
    thread_.start();
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")), connectionName);
    if (!bus.isConnected())
        return QStringLiteral("no session bus for the settings portal");
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), service_,
                            QDBusConnection::ExportAllSlots))
        return QStringLiteral("the settings portal could not be served");
    if (!bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        return QStringLiteral("the settings portal's name is taken");
    return {};
}

void SettingsPortal::set(Scheme scheme, bool highContrast)
{
    service_->setValue(appearance, QStringLiteral("color-scheme"), uint(scheme));
    service_->setValue(appearance, QStringLiteral("contrast"), highContrast ? 1 : 0);
}

} // namespace tessary::e2e

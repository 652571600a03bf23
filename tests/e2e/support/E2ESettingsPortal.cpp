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
        QMutexLocker lock(&m_lock);
        m_values[ns].insert(key, value);
    }
    QDBusMessage changed =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                   QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
    changed << ns << key << QVariant::fromValue(QDBusVariant(value));
    QDBusConnection(connectionName).send(changed);
}

QMap<QString, QVariantMap> SettingsPortalService::ReadAll(const QStringList& namespaces)
{
    QMutexLocker lock(&m_lock);
    QMap<QString, QVariantMap> answer;
    for (const QString& ns : namespaces)
        if (m_values.contains(ns))
            answer.insert(ns, m_values.value(ns));
    return answer;
}

SettingsPortal::SettingsPortal() = default;

SettingsPortal::~SettingsPortal()
{
    if (!m_service)
        return;
    QDBusConnection::disconnectFromBus(connectionName);
    QMetaObject::invokeMethod(m_service, &QObject::deleteLater);
    m_thread.quit();
    m_thread.wait();
}

QString SettingsPortal::start()
{
    qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    m_service = new SettingsPortalService;
    m_service->setValue(appearance, QStringLiteral("color-scheme"), uint(Scheme::light));
    m_service->setValue(appearance, QStringLiteral("contrast"), 0);
    m_service->moveToThread(&m_thread);
    m_thread.start();
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")), connectionName);
    if (!bus.isConnected())
        return QStringLiteral("no session bus for the settings portal");
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), m_service,
                            QDBusConnection::ExportAllSlots))
        return QStringLiteral("the settings portal could not be served");
    if (!bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        return QStringLiteral("the settings portal's name is taken");
    return {};
}

void SettingsPortal::set(Scheme scheme, bool highContrast)
{
    m_service->setValue(appearance, QStringLiteral("color-scheme"), uint(scheme));
    m_service->setValue(appearance, QStringLiteral("contrast"), highContrast ? 1 : 0);
}

} // namespace tessary::e2e

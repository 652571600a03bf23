/*
 * Keeps the notification decision as an integer in QSettings with a copy in memory, and hands out
 * one process-wide instance. The constructor loads the stored value; requestAuthorization and
 * setAllowed change it through store, which writes to the settings before it signals. An installed
 * instance takes precedence over the lazily built fallback.
 */
#include "Tessary/platform/DesktopNotificationPermission.h"

#include <QPointer>

namespace tessary {

namespace {
QPointer<DesktopNotificationPermission>& installed()
{
    // QPointer turns null when the installed object is destroyed, so shared() then goes back to
    // the fallback instead of a dangling pointer.
    static QPointer<DesktopNotificationPermission> permission;
    return permission;
}
} // namespace

DesktopNotificationPermission& DesktopNotificationPermission::shared()
{
    if (DesktopNotificationPermission* permission = installed())
        return *permission;
    static DesktopNotificationPermission* fallback = new DesktopNotificationPermission();
    return *fallback;
}

void DesktopNotificationPermission::install(DesktopNotificationPermission* permission)
{
    installed() = permission;
}

DesktopNotificationPermission::DesktopNotificationPermission(QSettings* settings, QObject* parent)
    : QObject(parent), ownedSettings_(settings ? nullptr : std::make_unique<QSettings>()),
      settings_(settings ? *settings : *ownedSettings_)
{
    bool ok = false;
    const int raw = settings_.value(QString::fromLatin1(statusKey)).toInt(&ok);
    // A missing, non-numeric or out-of-range value leaves the status at notDetermined.
    if (ok && raw >= int(NotificationStatus::notDetermined) && raw <= int(NotificationStatus::ephemeral))
        status_ = NotificationStatus(raw);
}

DesktopNotificationPermission::~DesktopNotificationPermission() = default;

bool DesktopNotificationPermission::requestAuthorization()
{
    // Only an open question becomes consent; after a denial this returns false and writes nothing.
    if (status_ == NotificationStatus::notDetermined)
        store(NotificationStatus::authorized);
    return status_ == NotificationStatus::authorized;
}

void DesktopNotificationPermission::setAllowed(bool allowed)
{
    store(allowed ? NotificationStatus::authorized : NotificationStatus::denied);
}

void DesktopNotificationPermission::store(NotificationStatus status)
{
    settings_.setValue(QString::fromLatin1(statusKey), int(status));
    // The setting is written even when the status is unchanged; only the signal is skipped.
    if (status_ == status)
        return;
    status_ = status;
    emit statusChanged(status);
}

} // namespace tessary

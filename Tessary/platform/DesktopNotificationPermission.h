#pragma once

#include "TessaryCore/account/NotificationStatus.h"

#include <QObject>
#include <QSettings>

#include <memory>

namespace tessary {

// Whether this device may show the application's notifications. The Linux desktop asks no one, so the
// answer is the application's own: kept in its settings, set by the onboarding step and by its own
// notification settings, and read back on every launch.
class DesktopNotificationPermission : public QObject {
    Q_OBJECT
public:
    static constexpr const char* statusKey = "notifications/authorizationStatus";

    // Reads and writes `settings`, the application's settings when null.
    explicit DesktopNotificationPermission(QSettings* settings = nullptr, QObject* parent = nullptr);
    ~DesktopNotificationPermission() override;

    // The process-wide permission: on the application's settings, unless another one was installed.
    static DesktopNotificationPermission& shared();
    // Makes `permission` the shared one; null goes back to the default.
    static void install(DesktopNotificationPermission* permission);

    NotificationStatus status() const { return status_; }
    // Asking: a first answer is consent; once decided, the decision stands. Returns whether it is granted.
    bool requestAuthorization();
    // The user's choice in the application's own notification settings.
    void setAllowed(bool allowed);
    // Push registration after consent. Linux has no push service: nothing is registered, the request is
    // only counted.
    void registerForRemoteNotifications() { ++remoteRegistrations_; }
    int remoteRegistrations() const { return remoteRegistrations_; }

signals:
    void statusChanged(NotificationStatus status);

private:
    void store(NotificationStatus status);

    std::unique_ptr<QSettings> ownedSettings_;
    QSettings& settings_;
    NotificationStatus status_ = NotificationStatus::notDetermined;
    int remoteRegistrations_ = 0;
};

} // namespace tessary

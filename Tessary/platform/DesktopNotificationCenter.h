#pragma once

#include <QDBusConnection>
#include <QJsonObject>
#include <QObject>

#include <functional>

namespace tessary {

// Shows notifications through the desktop's notification service (org.freedesktop.Notifications)
// and reports which one the user clicked, with the payload it was shown for.
class DesktopNotificationCenter : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotificationCenter(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // Asks the service without waiting for it; `shown` gets the service's id for the notification,
    // or 0 when the service did not answer.
    void show(const QString& title, const QString& body, const QJsonObject& userInfo,
              std::function<void(uint id)> shown = {});
    void removeAllDelivered();

signals:
    void activated(const QJsonObject& userInfo);

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    QHash<uint, QJsonObject> delivered_;
};

} // namespace tessary

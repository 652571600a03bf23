#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QVariantMap>

#include <memory>

namespace tessary::test {

// The desktop portal's side of a private session bus: each request is answered on its Request
// object, after the call returns, as the portal does.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

    explicit FakePortal(QDBusConnection bus) : bus_(std::move(bus)) { }

protected:
    // The Request object of the call under way, whose Response then carries `response` and `results`.
    QDBusObjectPath answer(const QVariantMap& options, uint response, QVariantMap results)
    {
        QString sender = message().service().mid(1);
        sender.replace(u'.', u'_');
        const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                    .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        QTimer::singleShot(0, this, [this, request, response, results] {
            QDBusMessage signal = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                             QStringLiteral("Response"));
            signal << response << results;
            bus_.send(signal);
        });
        return QDBusObjectPath(request);
    }

    QDBusConnection bus_;
};

// A fake portal served on the bus from a thread of its own, as a portal is another process: the
// helper's short blocking questions (the version, the devices) get their answers.
template <class Portal>
class ServedPortal {
public:
    // `connection` names the portal's own connection to the bus.
    explicit ServedPortal(QString connection) : connection_(std::move(connection)) { }
    ~ServedPortal() { stop(); }

    // False when the bus did not take the portal.
    [[nodiscard]] bool serve(const QString& address)
    {
        QDBusConnection service = QDBusConnection::connectToBus(address, connection_);
        portal_ = std::make_unique<Portal>(service);
        portal_->moveToThread(&thread_);
        thread_.start();
        return service.registerObject(FakePortal::path, portal_.get(),
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
               && service.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    // Leaves the bus; the portal ends on its thread.
    void stop()
    {
        QDBusConnection::disconnectFromBus(connection_);
        if (portal_) {
            QMetaObject::invokeMethod(portal_.release(), &QObject::deleteLater);
            thread_.quit();
            thread_.wait();
        }
    }

    Portal* operator->() const { return portal_.get(); }

private:
    QString connection_;
    QThread thread_;
    std::unique_ptr<Portal> portal_;
};

} // namespace tessary::test

#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>

namespace tessary::e2e {

// What an application tells a screen reader has the keys: the name of each element it says became
// focused, as the news comes on the accessibility bus.
class FocusEar : public QObject {
    Q_OBJECT
public:
    FocusEar(QDBusConnection bus, QString service) : bus_(std::move(bus)), service_(std::move(service)) { }
    QStringList names;

public slots:
    void stateChanged(const QDBusMessage& message)
    {
        const QVariantList args = message.arguments();
        if (message.service() != service_ || args.size() < 2 || args[0].toString() != u"focused"
            || args[1].toInt() != 1)
            return;
        QDBusMessage ask = QDBusMessage::createMethodCall(
            service_, message.path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        ask.setArguments({QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
        const QDBusMessage answer = bus_.call(ask, QDBus::Block, 5000);
        names << (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
                      ? answer.arguments().first().value<QDBusVariant>().variant().toString()
                      : QString());
    }

private:
    QDBusConnection bus_;
    QString service_;
};

} // namespace tessary::e2e

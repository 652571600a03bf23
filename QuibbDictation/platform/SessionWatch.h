#pragma once

#include <QObject>

namespace tessary {

// The login session as logind reports it on the system bus: the machine going to sleep, the
// session being locked or switched away from.
class SessionWatch : public QObject {
    Q_OBJECT
public:
    explicit SessionWatch(QObject* parent = nullptr);

signals:
    void suspending();

private slots:
    void prepareForSleep(bool start);
    void locked();
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
};

} // namespace tessary

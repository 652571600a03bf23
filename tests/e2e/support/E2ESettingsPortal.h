#pragma once

// The desktop's settings portal for a road: the appearance (colour scheme and contrast) the
// application reads at start, changed live as the desktop's settings would change it. It answers on
// the desktop's session bus from a thread of its own, so a road that waits never keeps it from
// answering.

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariantMap>

namespace tessary::e2e {

class SettingsPortalService;

class SettingsPortal {
public:
    enum class Scheme : uint { noPreference = 0, dark = 1, light = 2 };

    SettingsPortal();
    ~SettingsPortal();
    SettingsPortal(const SettingsPortal&) = delete;
    SettingsPortal& operator=(const SettingsPortal&) = delete;

    // Serves the portal on the bus the desktop started (its address is this process's session
    // bus); empty when it does, else why not.
    QString start();
    // Sets the appearance and announces each change, as the desktop does when the user switches.
    void set(Scheme scheme, bool highContrast);

private:
    QThread thread_;
    SettingsPortalService* service_ = nullptr;
};

// The object on the bus; the road only talks to SettingsPortal.
class SettingsPortalService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    void setValue(const QString& ns, const QString& key, uint value);

public slots:
    QMap<QString, QVariantMap> ReadAll(const QStringList& namespaces);

private:
    QMutex lock_;
    QMap<QString, QVariantMap> values_;
};

} // namespace tessary::e2e

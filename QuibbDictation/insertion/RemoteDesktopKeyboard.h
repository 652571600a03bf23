#pragma once

#include "QuibbDictation/insertion/FocusedInsertion.h"

#include <QDBusConnection>
#include <QObject>
#include <QSettings>
#include <QVariantMap>

#include <chrono>

namespace tessary {

// Types through the keyboard of the desktop's org.freedesktop.portal.RemoteDesktop portal, where a
// Wayland session has one: a session asked for the keyboard alone, started once (the desktop asks the
// user, and the restore token it hands back spares the question next time), then each character as
// its key symbol pressed and released.
class RemoteDesktopKeyboard : public QObject, public TypingBackend {
    Q_OBJECT
public:
    explicit RemoteDesktopKeyboard(QDBusConnection bus = QDBusConnection::sessionBus(), QSettings* settings = nullptr);
    ~RemoteDesktopKeyboard() override;

    bool available() override;
    QCoro::Task<bool> type(QString text) override;

    // How long the desktop may take to answer, the user's approval included.
    std::chrono::milliseconds answerWithin{60'000};

    // The key symbol that types `codePoint` (X11's, as the portal takes them).
    static quint32 keysym(char32_t codePoint);

    static constexpr const char* restoreTokenKey = "remoteDesktopRestoreToken";

Q_SIGNALS:
    void answered(uint response, QVariantMap results);

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap& results);
    void onClosed();

private:
    QCoro::Task<bool> ensureSession();
    // Calls `method` with a fresh request token and waits for the request's answer.
    QCoro::Task<std::optional<QVariantMap>> request(const QString& method, QList<QVariant> arguments,
                                                    QVariantMap options);
    void close();

    QDBusConnection bus_;
    QSettings* settings_;
    QString session_;
    std::optional<bool> available_;
    int requests_ = 0;
};

} // namespace tessary

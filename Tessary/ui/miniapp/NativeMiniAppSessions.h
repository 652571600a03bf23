/*
 * Holds mini-app sessions for one owner at a time, so that a screen closed with usable content can
 * be opened again as it was left.
 */
#pragma once

#include "Tessary/ui/miniapp/NativeMiniAppSession.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>

namespace tessary {

// The resident mini-app sessions of the signed-in account; at most one is active.
class NativeMiniAppSessions : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QList<NativeMiniAppSession*>& resident() const { return resident_; }
    NativeMiniAppSession* active() const { return active_; }
    const std::optional<QString>& owner() const { return owner_; }
    const QSet<QUuid>& invalidated() const { return invalidated_; }

    // Asking with an owner other than the stored one drops the sessions held so far.
    NativeMiniAppSession* session(const NativeConnectorDestination& destination, const std::optional<QString>& owner);
    void present(NativeMiniAppSession* session);
    void close(NativeMiniAppSession* session, bool discard);
    void reset();
    // Unlike dropInactive(), this also marks the active session to be dropped when it closes.
    void trim();
    void dropInactive();

signals:
    void changed();

private:
    void drop(NativeMiniAppSession* session);

    QList<NativeMiniAppSession*> resident_;
    // Becomes null by itself if the session is deleted elsewhere.
    QPointer<NativeMiniAppSession> active_;
    std::optional<QString> owner_;
    QSet<QUuid> invalidated_;
};

} // namespace tessary

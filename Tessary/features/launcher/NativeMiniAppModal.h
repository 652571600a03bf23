#pragma once

#include "Tessary/ui/miniapp/NativeMiniAppSession.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace tessary {

class MiniDesignExitProtection;

// The decisions of the modal hosting one mini-app session: its layers, its close controls and
// the question before unsaved edits are discarded. The guard is read through two callbacks.
class NativeMiniAppModal : public QObject {
    Q_OBJECT
public:
    struct Guard {
        std::function<bool()> hasUnsavedChanges; // an editor marked itself dirty
        std::function<bool()> isSaving; // an editor's save is running
    };

    NativeMiniAppModal(NativeMiniAppSession* session, Guard guard, QObject* parent = nullptr);
    // The guard every page of the modal's stack marks its editors in.
    static Guard guardOf(const MiniDesignExitProtection* protection);

    NativeMiniAppSession* session() const { return session_; }
    // The launch screen shows until the hosted screen first reports how its load went.
    bool launchLayerVisible() const { return session_ && !session_->outcome(); }
    bool navigationLayerVisible() const { return !launchLayerVisible(); }
    QString launchAppID() const { return session_ ? session_->destination().appID() : QString(); }
    bool closeEnabled() const { return !(guard_.isSaving && guard_.isSaving()); }
    // The toolbar close asks first.
    bool hasUnsavedChanges() const { return guard_.hasUnsavedChanges && guard_.hasUnsavedChanges(); }
    // Reads false while the session is hidden.
    bool showDiscard() const { return showDiscard_ && session_ && session_->isPresented(); }
    bool liveCallOverlayEnabled() const { return session_ && session_->isPresented(); }

    // The toolbar close button (also Escape).
    void pressClose();
    // The launch screen's close button: never asks.
    void pressLaunchClose();
    void discardChanges();
    void keepEditing();

    static QString discardTitle() { return QStringLiteral("Discard unsaved changes?"); }

signals:
    void changed();

private:
    QPointer<NativeMiniAppSession> session_;
    Guard guard_;
    bool showDiscard_ = false;
};

} // namespace tessary

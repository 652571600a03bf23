/*
 * Decides whether a press on a close control closes the hosted session, raises the discard
 * question or does nothing. The session is held weakly and checked before each use, since it can
 * be destroyed first. Its own changes and those made here both leave as changed(), on which a view
 * rereads the state.
 */
#include "Tessary/features/launcher/NativeMiniAppModal.h"

#include "Tessary/ui/kit/MiniDesignExitProtection.h"

namespace tessary {

NativeMiniAppModal::NativeMiniAppModal(NativeMiniAppSession* session, Guard guard, QObject* parent)
    : QObject(parent), session_(session), guard_(std::move(guard))
{
    if (session) {
        connect(session, &NativeMiniAppSession::changed, this, &NativeMiniAppModal::changed);
        connect(session, &NativeMiniAppSession::closeRequested, this, &NativeMiniAppModal::pressClose);
    }
}

NativeMiniAppModal::Guard NativeMiniAppModal::guardOf(const MiniDesignExitProtection* protection)
{
    // The callbacks hold a weak pointer, so both answer false once the protection is gone.
    QPointer<const MiniDesignExitProtection> guard(protection);
    return {[guard] { return guard && guard->hasUnsavedChanges(); }, [guard] { return guard && guard->isSaving(); }};
}

void NativeMiniAppModal::pressClose()
{
    if (!session_ || !closeEnabled())
        return;
    if (!hasUnsavedChanges()) {
        session_->close(false);
        return;
    }
    // A hidden session gets no question; setting the flag now would make it pop up at the next
    // presentation.
    if (session_->isPresented()) {
        showDiscard_ = true;
        emit changed();
    }
}

void NativeMiniAppModal::pressLaunchClose()
{
    if (session_)
        session_->close(false);
}

void NativeMiniAppModal::discardChanges()
{
    showDiscard_ = false;
    if (session_)
        session_->close(true);
    emit changed();
}

void NativeMiniAppModal::keepEditing()
{
    showDiscard_ = false;
    emit changed();
}

} // namespace tessary

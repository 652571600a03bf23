/*
 * Keeps mini-app sessions alive between openings and decides at closing time which of them to
 * drop. session() finds or creates one, present() makes it active after closing the previous one,
 * and close() hides it and then keeps or removes it. Sessions go through deleteLater(), so one
 * whose own signal led here still exists until control is back in the event loop.
 */
#include "Tessary/ui/miniapp/NativeMiniAppSessions.h"

namespace tessary {

NativeMiniAppSession* NativeMiniAppSessions::session(const NativeConnectorDestination& destination,
                                                     const std::optional<QString>& owner)
{
    // reset() clears owner_ as well, so the new owner is stored after it.
    if (owner != owner_) {
        reset();
        owner_ = owner;
    }
    for (NativeMiniAppSession* s : std::as_const(resident_))
        if (s->destination() == destination)
            return s;
    auto* created = new NativeMiniAppSession(destination, this);
    resident_.append(created);
    emit changed();
    return created;
}

void NativeMiniAppSessions::present(NativeMiniAppSession* session)
{
    // Presenting the session that is already active skips this, but still counts as a new
    // presentation.
    if (active_ && active_ != session)
        close(active_, false);
    active_ = session;
    session->markPresented(true);
    emit changed();
}

void NativeMiniAppSessions::close(NativeMiniAppSession* session, bool discard)
{
    if (!session)
        return;
    session->markPresented(false);
    if (active_ == session)
        active_ = nullptr;
    using O = MiniAppLoadVisit::Outcome;
    const bool invites = session->destination() == NativeConnectorDestination::feature(QStringLiteral("invites"));
    const bool dropIt = discard || invites || !session->hasUsableContent() || session->outcome() == O::accessRequired
                        || invalidated_.contains(session->id());
    // A kept session must not run the close action of the presentation that has just ended.
    session->setClose([](bool) {});
    if (dropIt) {
        invalidated_.remove(session->id());
        drop(session);
    }
    emit changed();
}

void NativeMiniAppSessions::drop(NativeMiniAppSession* session)
{
    if (resident_.removeAll(session) > 0)
        session->deleteLater();
}

void NativeMiniAppSessions::reset()
{
    const auto sessions = resident_;
    for (NativeMiniAppSession* s : sessions) {
        s->markPresented(false);
        s->setClose([](bool) {});
        s->deleteLater();
    }
    resident_.clear();
    active_ = nullptr;
    owner_.reset();
    invalidated_.clear();
    emit changed();
}

void NativeMiniAppSessions::trim()
{
    // drop() takes entries out of resident_, so the loop runs over a copy.
    const auto sessions = resident_;
    for (NativeMiniAppSession* s : sessions)
        if (s != active_)
            drop(s);
    // The active session stays for now; its remembered id makes close() drop it later.
    if (active_)
        invalidated_.insert(active_->id());
    emit changed();
}

void NativeMiniAppSessions::dropInactive()
{
    const auto sessions = resident_;
    for (NativeMiniAppSession* s : sessions)
        if (s != active_)
            drop(s);
    emit changed();
}

} // namespace tessary

/*
 * Holds the state of one open mini app: its latest load outcome, whether it has had content to
 * show, and whether it is presented. Changes made through record and markPresented are announced
 * by one signal, and widgets reach the session through the host it was installed on.
 */
#include "Tessary/launcher/NativeMiniAppSession.h"

#include "Tessary/designkit/WidgetEnvironment.h"

namespace tessary {

NativeMiniAppSession::NativeMiniAppSession(NativeConnectorDestination destination, QObject* parent)
    : QObject(parent), id_(QUuid::createUuid()), destination_(std::move(destination))
{
    // Settings and the browser have nothing to load: they open without a launch screen.
    if (destination_.kind == NativeConnectorDestination::Kind::feature
        && (destination_.identifier == u"settings" || destination_.identifier == u"browser")) {
        // Set directly, without a signal, as nothing can be connected during construction.
        outcome_ = MiniAppLoadVisit::Outcome::local;
        hasUsableContent_ = true;
    }
}

void NativeMiniAppSession::record(MiniAppLoadVisit::Outcome outcome)
{
    using O = MiniAppLoadVisit::Outcome;
    // A cancelled load says nothing new, so the earlier outcome stands.
    if (outcome == O::cancelled)
        return;
    outcome_ = outcome;
    // The flag is only ever raised here: a failure after a ready load changes the outcome but
    // keeps the content usable.
    if (outcome == O::ready || outcome == O::empty || outcome == O::partial || outcome == O::local)
        hasUsableContent_ = true;
    emit changed();
}

void NativeMiniAppSession::close(bool discard)
{
    // The action may replace itself while it runs.
    const auto action = close_;
    if (action)
        action(discard);
}

void NativeMiniAppSession::markPresented(bool presented)
{
    // Counts presentations, not changes: two calls with true add two, and a call with false adds
    // none.
    if (presented)
        ++presentation_;
    isPresented_ = presented;
    emit changed();
}

NativeMiniAppSession* NativeMiniAppSession::of(const QObject* widget)
{
    // The key must match the one install uses, or the lookup misses the session.
    return environment::find<NativeMiniAppSession>(widget, "tessary.miniAppSession");
}

void NativeMiniAppSession::install(QObject* host) { environment::put(host, "tessary.miniAppSession", this); }

} // namespace tessary

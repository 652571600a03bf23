/*
 * Holds the state of one mini-app visit: how its load went, whether it is on screen and which
 * action closes it. Unless the constructor presets it, the outcome stays unset until record()
 * receives one that is not a cancellation.
 */
#include "Tessary/features/launcher/NativeMiniAppSession.h"

#include "TessaryCore/base/WidgetEnvironment.h"

namespace tessary {

NativeMiniAppSession::NativeMiniAppSession(NativeConnectorDestination destination, QObject* parent)
    : MiniAppLoadRecorder(parent), id_(QUuid::createUuid()), destination_(std::move(destination))
{
    // Settings and the browser have nothing to load: they open without a launch screen.
    if (destination_.kind == NativeConnectorDestination::Kind::feature
        && (destination_.identifier == u"settings" || destination_.identifier == u"browser")) {
        outcome_ = MiniAppLoadVisit::Outcome::local;
        hasUsableContent_ = true;
    }
}

void NativeMiniAppSession::record(MiniAppLoadVisit::Outcome outcome)
{
    using O = MiniAppLoadVisit::Outcome;
    // A cancelled load keeps the previous outcome and emits nothing, so a first load that is
    // cancelled still counts as unreported.
    if (outcome == O::cancelled)
        return;
    outcome_ = outcome;
    // Only ever raised here: a failure after a ready load leaves it true.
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
    // Counts showings, not hidings: show, hide, show adds two.
    if (presented)
        ++presentation_;
    isPresented_ = presented;
    emit changed();
}

NativeMiniAppSession* NativeMiniAppSession::of(const QObject* widget)
{
    return qobject_cast<NativeMiniAppSession*>(MiniAppLoadRecorder::of(widget));
}

void NativeMiniAppSession::install(QObject* host) { installOn(host); }

} // namespace tessary

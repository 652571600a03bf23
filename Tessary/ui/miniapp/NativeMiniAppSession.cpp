#include "Tessary/ui/miniapp/NativeMiniAppSession.h"

#include "TessaryCore/analytics/Analytics.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/WidgetEnvironment.h"

#include <QGuiApplication>

namespace tessary {

namespace {

double uptimeSeconds()
{
    return static_cast<double>(Clock::system().monotonic().count()) / 1000.0;
}

std::unique_ptr<MiniAppLoadVisit> newVisit(const NativeConnectorDestination& destination)
{
    return std::make_unique<MiniAppLoadVisit>(NativeMiniAppSession::visitDestination(destination),
                                              [](const AnalyticsEvent& event) { Analytics::capture(event); });
}

} // namespace

QString NativeMiniAppSession::visitDestination(const NativeConnectorDestination& destination)
{
    using Kind = NativeConnectorDestination::Kind;
    switch (destination.kind) {
    case Kind::feature: return destination.identifier;
    case Kind::savedLive: return QStringLiteral("calls");
    case Kind::store: return QStringLiteral("connector-store");
    case Kind::customMCP: return QStringLiteral("custom-mcp");
    }
    return QString();
}

NativeMiniAppSession::NativeMiniAppSession(NativeConnectorDestination destination, QObject* parent)
    : MiniAppLoadRecorder(parent), id_(QUuid::createUuid()), destination_(std::move(destination))
{
    // Settings and the browser have nothing to load: they open without a launch screen.
    if (destination_.kind == NativeConnectorDestination::Kind::feature
        && (destination_.identifier == u"settings" || destination_.identifier == u"browser")) {
        outcome_ = MiniAppLoadVisit::Outcome::local;
        hasUsableContent_ = true;
    }
    visit_ = newVisit(destination_);
    // Going to the background ends a visit that has not settled; coming back does not start another.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (isPresented_ && (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended))
            visit_->finish(MiniAppLoadVisit::Outcome::cancelled, uptimeSeconds());
    });
}

NativeMiniAppSession::~NativeMiniAppSession() = default;

void NativeMiniAppSession::record(MiniAppLoadVisit::Outcome outcome)
{
    using O = MiniAppLoadVisit::Outcome;
    if (outcome == O::cancelled)
        return;
    outcome_ = outcome;
    if (outcome == O::ready || outcome == O::empty || outcome == O::partial || outcome == O::local)
        hasUsableContent_ = true;
    visit_->finish(outcome, uptimeSeconds());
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
    const double now = uptimeSeconds();
    if (presented) {
        ++presentation_;
        // A new presentation of a resident screen is a new visit.
        if (visitPresentation_ && *visitPresentation_ != presentation_)
            visit_ = newVisit(destination_);
        visitPresentation_ = presentation_;
        // A screen already settled when it appears is reported at once, as already available.
        if (outcome_)
            visit_->finish(*outcome_, now);
        visit_->begin(now);
    } else if (isPresented_) {
        visit_->finish(MiniAppLoadVisit::Outcome::cancelled, now);
    }
    isPresented_ = presented;
    emit changed();
}

NativeMiniAppSession* NativeMiniAppSession::of(const QObject* widget)
{
    return qobject_cast<NativeMiniAppSession*>(MiniAppLoadRecorder::of(widget));
}

void NativeMiniAppSession::install(QObject* host)
{
    installOn(host);
}

} // namespace tessary

/*
 * Turns a navigation entry into the widget that shows it. Settings entries go to their own routes;
 * a connector destination is wrapped in a root widget, which picks the content by the
 * destination's kind and fills itself with it. Feature views reach the application state through
 * guarded callbacks and are told when the token changes.
 */
#include "Tessary/app/NativeMiniAppRoot.h"

#include "Tessary/app/SettingsRoutes.h"
#include "Tessary/features/connections/ConnectionsFeature.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/features/calls/NativeSavedLiveDestination.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/state/AppState.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tessary {

namespace {

QWidget* contentFor(const NativeConnectorDestination& destination, QWidget* parent)
{
    using Kind = NativeConnectorDestination::Kind;
    switch (destination.kind) {
    case Kind::feature: {
        // The state is found from the parent's side and may be missing, or go away while the view
        // lives. The callbacks then give no token and drop links and handoffs.
        QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
        auto* view =
            new NativeFeatureDestinationView(destination.identifier,
                                             {
                                                 .token = [state] { return state ? state->token() : std::nullopt; },
                                                 .handleIncomingURL =
                                                     [state](const QUrl& url) {
                                                         if (state)
                                                             state->handleIncomingURL(url);
                                                     },
                                                 .returnToChat =
                                                     [state](const QuibbHandoff& handoff) {
                                                         if (state)
                                                             state->returnToChat(handoff);
                                                     },
                                                 .manageService = &ConnectionsFeature::presentConnectionSheet,
                                             },
                                             parent);
        // The view is the connection's context, so the connection ends with the view and the
        // captured pointer is not used after its deletion.
        if (state)
            QObject::connect(state, &AppState::didChange, view, [view](AppState::Field field) {
                if (field == AppState::Field::token)
                    view->tokenChanged();
            });
        return view;
    }
    case Kind::savedLive: return new NativeSavedLiveDestination(destination.identifier, parent);
    case Kind::customMCP: return ConnectionsFeature::customMCPScreen(destination.mcpID, destination.signIn, parent);
    case Kind::store: return ConnectionsFeature::connectorStore(parent);
    }
    // The switch has no default case, so a compiler that warns about unhandled enum values can
    // point out a kind added later without a branch here.
    return nullptr;
}

} // namespace

NativeMiniAppRoot::NativeMiniAppRoot(NativeConnectorDestination destination, QWidget* parent)
    : QWidget(parent), destination_(std::move(destination))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Reads the member, not the parameter, whose contents were moved away in the initialiser list.
    // The member also keeps the destination for as long as the widget lives.
    content_ = contentFor(destination_, this);
    layout->addWidget(content_);
    NavigationStack::adoptTitle(this, content_);
}

QWidget* NativeMiniAppRoot::page(const NavigationEntry& entry, QWidget* parent)
{
    if (const auto* settings = std::get_if<SettingsDestination>(&entry))
        return SettingsRoutes::page(*settings, parent);
    // std::get throws if the entry holds neither of the two types handled here, so a further kind
    // of entry needs its own branch above this line.
    return new NativeMiniAppRoot(std::get<NativeConnectorDestination>(entry), parent);
}

} // namespace tessary

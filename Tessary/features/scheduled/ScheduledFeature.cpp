/*
 * Connects the scheduled tasks screens to the application by building their services from the app
 * state found through the parent widget and registering a factory for them.
 */
#include "Tessary/features/scheduled/ScheduledFeature.h"

#include "Tessary/api/ScheduledAPI.h"
#include "Tessary/features/scheduled/ScheduledScreens.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"

namespace tessary::ScheduledFeature {

QWidget* screen(ScheduledServices services, QWidget* parent)
{
    return ScheduledListScreen::miniApp(std::move(services), parent);
}

void install()
{
    FeatureScreens::add(FeatureScreen::scheduled, [](const FeatureScreenContext& context, QWidget* parent) -> QWidget* {
        // The callbacks below hold the state weakly because they may outlive it: once it is gone,
        // tokens yields no token and openLink drops the link.
        QPointer<AppState> state(ScreenEnvironment::appStateOf(parent));
        ScheduledServices services;
        services.client = &ScheduledAPI::shared();
        services.appState = state;
        services.tokens = [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; };
        services.onAsk = context.onAsk;
        services.openLink = [state](const QUrl& url) {
            if (state)
                state->handleIncomingURL(url);
        };
        return screen(std::move(services), parent);
    });
}

} // namespace tessary::ScheduledFeature

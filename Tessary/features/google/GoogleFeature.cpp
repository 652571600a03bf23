#include "Tessary/features/google/GoogleFeature.h"

#include "Tessary/api/ConnectionsAPI.h"
#include "Tessary/api/GoogleCommunicationAPI.h"
#include "Tessary/features/google/ui/GoogleConnectionGateView.h"
#include "Tessary/features/google/ui/NativeGmailView.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"

#include <QPointer>

namespace tessary::GoogleFeature {

QWidget* gmail(Services services, QWidget* parent)
{
    GoogleCommunicationClient* google = services.google;
    AppState* appState = services.appState;
    auto tokens = services.tokens;
    auto onAsk = services.onAsk;
    auto* gate = new GoogleConnectionGateView(
        *services.connections, tokens, GoogleConnectionTarget::gmail(),
        [google, appState, tokens, onAsk](const QString& token, const ServiceConnection& connection, QWidget* holder) {
            return new NativeGmailInboxView(*google, token, connection.email.value_or(QString()), tokens, appState,
                                            onAsk, holder);
        },
        services.manageConnections, parent);
    if (appState) {
        QPointer<GoogleConnectionGateView> guard(gate);
        QObject::connect(appState, &AppState::didChange, gate, [guard](AppState::Field field) {
            if (field == AppState::Field::token && guard)
                guard->refresh();
        });
    }
    gate->refresh();
    return gate;
}

void install()
{
    FeatureScreens::add(FeatureScreen::gmail, [](const FeatureScreenContext& context, QWidget* parent) -> QWidget* {
        const ScreenEnvironment* env = ScreenEnvironment::of(parent);
        QPointer<AppState> state(env ? env->appState() : nullptr);
        Services services{&ConnectionsAPI::shared(),
                          &GoogleCommunicationAPI::shared(),
                          state.data(),
                          [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; },
                          context.onAsk,
                          context.onGoogleManage};
        return gmail(std::move(services), parent);
    });
}

} // namespace tessary::GoogleFeature

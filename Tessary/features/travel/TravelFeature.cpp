#include "Tessary/features/travel/TravelFeature.h"

#include "Tessary/api/TripsAPI.h"
#include "Tessary/features/travel/TripsScreens.h"
#include "Tessary/features/travel/TripsSession.h"
#include "Tessary/platform/Pasteboard.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/AssistantName.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "TessaryCore/base/PreviewCopies.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tessary::TravelFeature {

namespace {

// Logos and hotel photos: the capped fetcher without the session's cookie, token or a referrer.
ConnectorArtworkCache& tripArtwork()
{
    static ConnectorArtworkCache* cache = new ConnectorArtworkCache();
    return *cache;
}

QWidget* screen(const FeatureScreenContext& context, QWidget* parent)
{
    const ScreenEnvironment* env = ScreenEnvironment::of(parent);
    QPointer<AppState> state(env ? env->appState() : nullptr);
    auto* holder = new QWidget(parent);
    TripsSession::Services services;
    services.client = &TripsAPI::shared();
    services.pasteboard = &Pasteboard::system();
    services.artwork = &tripArtwork();
    services.onAsk = context.onAsk;
    services.shareRoot = [] { return PreviewCopies::shared().pathFor(QStringLiteral("itineraries")); };
    auto* session = new TripsSession(state ? state->token() : std::nullopt, std::move(services), holder);
    session->setAssistantName(assistantName(state.data()));
    followAssistantName(state.data(), session, [session](const QString& name) { session->setAssistantName(name); });
    if (state)
        QObject::connect(state, &AppState::didChange, session, [session, state](AppState::Field field) {
            if (state && field == AppState::Field::token)
                session->setToken(state->token());
        });
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(trips(*session, holder));
    return holder;
}

} // namespace

void install()
{
    FeatureScreens::add(FeatureScreen::trips, screen);
}

QWidget* trips(TripsSession& session, QWidget* parent)
{
    return TripsScreen::miniApp(session, parent);
}

} // namespace tessary::TravelFeature

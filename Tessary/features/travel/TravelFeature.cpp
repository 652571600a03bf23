/*
 * Connects the trips mini app to the feature router: install registers a factory, and the factory
 * fills the services, obtains a session for the app state around the parent and lays the trips
 * page into a holder widget. The services are moved into the session call, so they have to be
 * complete before it.
 */
#include "Tessary/features/travel/TravelFeature.h"

#include "Tessary/api/TripsAPI.h"
#include "Tessary/features/travel/TripsScreens.h"
#include "Tessary/features/travel/TripsSession.h"
#include "Tessary/platform/Pasteboard.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "Tessary/state/FollowSession.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "TessaryCore/base/PreviewCopies.h"

namespace tessary::TravelFeature {

namespace {

// Logos and hotel photos: the capped fetcher without the session's cookie, token or a referrer.
ConnectorArtworkCache& tripArtwork()
{
    // Made on first use and deliberately not deleted, so it is shared by the screens and takes no
    // part in static destruction at exit.
    static ConnectorArtworkCache* cache = new ConnectorArtworkCache();
    return *cache;
}

QWidget* screen(const FeatureScreenContext& context, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    TripsSession::Services services;
    services.client = &TripsAPI::shared();
    services.pasteboard = &Pasteboard::system();
    services.artwork = &tripArtwork();
    services.onAsk = context.onAsk;
    // A callable, not a path: the folder is looked up when an itinerary is made, not when the
    // screen is built.
    services.shareRoot = [] { return PreviewCopies::shared().pathFor(QStringLiteral("itineraries")); };
    auto* session = sessionOfApp<TripsSession>(ScreenEnvironment::appStateOf(parent), std::move(services), holder);
    flatColumn(holder, 0)->addWidget(trips(*session, holder));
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

/*
 * Builds the settings hub with its analytics tracking, and the pages pushed from it, which are
 * rebuilt on a token change where their destination depends on the session.
 */
#include "Tessary/features/settings/SettingsScreens.h"

#include "Tessary/features/settings/ui/SettingsSheetView.h"
#include "Tessary/state/AnalyticsScreenTracking.h"
#include "Tessary/state/AppState.h"

namespace tessary {

SettingsSheetView* makeSettingsScreen(SettingsServices services, QWidget* parent)
{
    // Taken out before services is moved into the view, because the moved-from struct must not be
    // read afterwards.
    AppState* state = services.appState;
    auto* view = new SettingsSheetView(std::move(services), parent);
    new AnalyticsScreenTracking(view, state, AnalyticsScreen::settings);
    return view;
}

SettingsDestinationView* makeSettingsPage(SettingsDestination destination, SettingsDestinationView::Router router,
                                          QPointer<AppState> appState, QWidget* parent)
{
    auto* view = new SettingsDestinationView(destination, std::move(router), parent);
    // Other destinations get no connection and keep their screen across sessions. The view is the
    // context object, so the connection ends with it.
    if (appState && SettingsDestinationView::keyedByToken(destination)) {
        QObject::connect(appState, &AppState::didChange, view, [view](AppState::Field field) {
            if (field == AppState::Field::token)
                view->rebuild();
        });
    }
    return view;
}

} // namespace tessary

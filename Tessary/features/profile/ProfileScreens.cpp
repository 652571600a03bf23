/*
 * Puts together the profile, add-identifier and notifications screens: each function creates a
 * store, gives it to a view, attaches analytics tracking and returns the view. The profile screen
 * also receives a function that opens the identifier sheet on demand. Signals from the views start
 * the loads, so building the profile or notifications screen requests nothing by itself here.
 */
#include "Tessary/features/profile/ProfileScreens.h"

#include "Tessary/features/profile/AddIdentifierStore.h"
#include "Tessary/features/profile/NotificationsStore.h"
#include "Tessary/features/profile/ProfileStore.h"
#include "Tessary/features/profile/ui/AddIdentifierView.h"
#include "Tessary/features/profile/ui/NotificationsView.h"
#include "Tessary/features/profile/ui/ProfileView.h"
#include "Tessary/state/AnalyticsScreenTracking.h"

#include <QPointer>

namespace tessary {

ProfileView* makeProfileScreen(AccountScreenServices services, QWidget* parent)
{
    auto* store = new ProfileStore(services);
    // The sheet function and the success callback below hold this guarded pointer because either
    // may be called after the store has gone.
    QPointer<ProfileStore> kept(store);
    auto sheet = [services, kept](IdentifierType type, QWidget* over) -> AddIdentifierView* {
        // The token is read when the sheet is opened, not when the screen is built, so the sheet
        // works for the session of that moment. Without a store or token no sheet is made and the
        // caller gets nullptr.
        const std::optional<QString> token = kept ? kept->token() : std::nullopt;
        if (!token)
            return nullptr;
        // A verified identifier is read back into the profile, even once the sheet has closed.
        return makeAddIdentifierScreen(
            type, *token, kept->isChange(type),
            [kept] {
                // Checked again at the time of the call, since the update may finish after the
                // profile screen was closed.
                if (kept)
                    kept->loadProfile();
            },
            services, over);
    };
    auto* view = new ProfileView(store, std::move(sheet), parent);
    new AnalyticsScreenTracking(view, services.appState, AnalyticsScreen::profile);
    QObject::connect(view, &ProfileView::readRequested, store, [store] { store->loadProfile(); });
    return view;
}

AddIdentifierView* makeAddIdentifierScreen(IdentifierType type, const QString& token, bool isChange,
                                           std::function<void()> onSuccess, AccountScreenServices services,
                                           QWidget* parent)
{
    auto* store =
        new AddIdentifierStore(type, token, isChange, std::move(onSuccess), services.accounts, *services.clock);
    auto* view = new AddIdentifierView(store, parent);
    new AnalyticsScreenTracking(view, services.appState, AnalyticsScreen::addIdentifier);
    return view;
}

NotificationsView* makeNotificationsScreen(AccountScreenServices services, QWidget* parent)
{
    auto* store = new NotificationsStore(services);
    auto* view = new NotificationsView(store, services.permission, parent);
    new AnalyticsScreenTracking(view, services.appState, AnalyticsScreen::notifications);
    // Each showing starts over with a fresh load, and hiding the page drops a load still running.
    QObject::connect(view, &NotificationsView::shown, store, &NotificationsStore::restart);
    QObject::connect(view, &NotificationsView::hidden, store, &NotificationsStore::stop);
    // Another session while the page shows: it starts over for that one.
    if (AppState* state = services.appState) {
        QObject::connect(state, &AppState::didChange, store, [store, view](AppState::Field field) {
            // A token change while the page is hidden needs no action, because the next shown
            // signal restarts the store anyway. With store as the context object, the connection
            // ends when the store is destroyed.
            if (field == AppState::Field::token && view->isVisible())
                store->restart();
        });
    }
    return view;
}

} // namespace tessary

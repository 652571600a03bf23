/*
 * Ties an InvitesStore to the InvitesView that draws it: the view's signals and the app state's
 * token changes become reads on the store.
 */
#include "Tessary/features/settings/InvitesScreen.h"

#include "Tessary/features/settings/InvitesStore.h"
#include "Tessary/features/settings/ui/InvitesView.h"
#include "Tessary/state/AppState.h"

namespace tessary {

InvitesView* makeInvitesScreen(QPointer<AppState> appState, InvitesAPI* api, QWidget* parent)
{
    auto* store = new InvitesStore(appState, api);
    auto* view = new InvitesView(store, parent);
    QObject::connect(view, &InvitesView::firstShown, store, [store] { store->reload(); });
    QObject::connect(view, &InvitesView::retryRequested, store, [store] { store->load(); });
    // Only a token change drops the old summary and reads again; changes to other fields are
    // ignored.
    if (appState) {
        QObject::connect(appState, &AppState::didChange, store, [store](AppState::Field field) {
            if (field == AppState::Field::token)
                store->reload();
        });
    }
    return view;
}

} // namespace tessary

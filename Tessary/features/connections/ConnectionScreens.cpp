/*
 * Builds the connection widgets and wires them to the store that feeds them. The two list screens
 * bind one read function to the widget's `statusesWanted` signal and also call it once themselves,
 * so the first load and later reloads take the same path. The token is asked for at each read and
 * not kept, so a reload uses the account signed in at that moment.
 */
#include "Tessary/features/connections/ConnectionScreens.h"

#include "Tessary/features/connections/ConnectionDetailStore.h"
#include "Tessary/features/connections/ui/ConnectionDetailView.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"

#include <QPointer>

namespace tessary::ConnectionScreens {

// True means the request was handed to `perform`, not that a screen has opened.
bool openApp(const QWidget* from, const NativeConnectorDestination& destination)
{
    const ScreenEnvironment* env = ScreenEnvironment::of(from);
    if (!env || !env->open().perform)
        return false;
    env->open().perform(destination);
    return true;
}

ConnectionDetailView* detail(ConnectionDetailStore* model, QWidget* parent)
{
    auto* view = new ConnectionDetailView(model, &openApp, parent);
    // The dropped task keeps running, since a QCoro task starts at once and need not be awaited.
    // The view is made first, so it exists before the load can change the model.
    model->loadConnection();
    return view;
}

NativeConnectorStoreView* connectorStore(NativeConnectionStore& store, std::function<std::optional<QString>()> token,
                                         NativeConnectorStoreView::PageFactory setupPage,
                                         NativeConnectorStoreView::CustomFactory addCustom, QWidget* parent)
{
    auto* view = new NativeConnectorStoreView(store, std::move(setupPage), std::move(addCustom), parent);
    view->setOpenApp(&openApp);
    // `store` is captured by reference and must outlive the view, whose destruction ends the
    // connection below. An empty `token` counts as signed out.
    const auto read = [&store, token = std::move(token)] { store.refresh(token ? token() : std::nullopt); };
    QObject::connect(view, &NativeConnectorStoreView::statusesWanted, view, read);
    read();
    return view;
}

NativeConnectionsView* connectionsList(NativeConnectionsListModel::Sources sources,
                                       std::function<std::optional<QString>()> token,
                                       NativeConnectionsView::PageFactory page,
                                       NativeConnectionsView::CustomPageFactory customPage, QWidget* parent)
{
    // Read before `sources` is moved from on the next line. The store itself must not be a const
    // object, because `refresh` is called through this pointer.
    auto* store = const_cast<NativeConnectionStore*>(sources.store);
    auto* view = new NativeConnectionsView(std::move(sources), std::move(page), std::move(customPage), parent);
    const auto read = [store, token = std::move(token)] { store->refresh(token ? token() : std::nullopt); };
    QObject::connect(view, &NativeConnectionsView::statusesWanted, view, read);
    read();
    return view;
}

NativeConnectionSetupView* setup(NativeSetupLink link, AppState* appState, NativeConnectionStore& store,
                                 NativeConnectionSetupView::Pages pages, QWidget* parent)
{
    // The view may outlive the application state; the pointer is then null and a refresh runs
    // without a token.
    QPointer<AppState> state(appState);
    auto* view = new NativeConnectionSetupView(
        std::move(link),
        [state, &store](CancellationToken cancel) {
            store.refresh(state ? state->token() : std::nullopt, std::nullopt, std::move(cancel));
        },
        std::move(pages), parent);
    if (state) {
        QObject::connect(state, &AppState::didChange, view, [view](AppState::Field field) {
            if (field == AppState::Field::token)
                view->sessionChanged();
        });
    }
    return view;
}

} // namespace tessary::ConnectionScreens

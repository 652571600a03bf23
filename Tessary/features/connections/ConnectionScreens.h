#pragma once

#include "Tessary/features/connections/ui/NativeConnectionSetupView.h"
#include "Tessary/features/connections/ui/NativeConnectorStoreView.h"
#include "Tessary/features/connections/ui/NativeConnectionsView.h"

#include "TessaryCore/navigation/NativeConnectorDestination.h"

class QWidget;

namespace tessary {

class AppState;
class ConnectionDetailStore;
class ConnectionDetailView;
class NativeConnectionStore;

// The connection widgets as screens: made here with what they draw, their loads started here, the
// application's state followed here.
namespace ConnectionScreens {

// Opens an app as a mini app of its own where `from` sits under the chat root; false elsewhere.
bool openApp(const QWidget* from, const NativeConnectorDestination& destination);

// A provider's connection page over `model` (taken over), its connection loading.
ConnectionDetailView* detail(ConnectionDetailStore* model, QWidget* parent = nullptr);

// The app store over `store`, reading the statuses for `token`'s account now and whenever it asks.
NativeConnectorStoreView* connectorStore(NativeConnectionStore& store, std::function<std::optional<QString>()> token,
                                         NativeConnectorStoreView::PageFactory setupPage,
                                         NativeConnectorStoreView::CustomFactory addCustom, QWidget* parent = nullptr);

// The Connections list over `sources`, reading the statuses for `token`'s account now and whenever it asks.
NativeConnectionsView* connectionsList(NativeConnectionsListModel::Sources sources,
                                       std::function<std::optional<QString>()> token,
                                       NativeConnectionsView::PageFactory page,
                                       NativeConnectionsView::CustomPageFactory customPage = {},
                                       QWidget* parent = nullptr);

// Where a set-up link lands, refreshing the connection state under `appState`'s session while it shows
// and again for every new one.
NativeConnectionSetupView* setup(NativeSetupLink link, AppState* appState, NativeConnectionStore& store,
                                 NativeConnectionSetupView::Pages pages, QWidget* parent = nullptr);

} // namespace ConnectionScreens

} // namespace tessary

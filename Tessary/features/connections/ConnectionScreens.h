#pragma once

#include "Tessary/features/connections/ui/ConnectionSetupView.h"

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

// Where a set-up link lands, refreshing the connection state under `appState`'s session while it shows
// and again for every new one.
ConnectionSetupView* setup(NativeSetupLink link, AppState* appState, NativeConnectionStore& store,
                           ConnectionSetupView::Pages pages, QWidget* parent = nullptr);

} // namespace ConnectionScreens

} // namespace tessary

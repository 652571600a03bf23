#pragma once

#include "Tessary/features/settings/SettingsHub.h"
#include "Tessary/features/settings/ui/SettingsDestinationView.h"

#include <QPointer>

class QWidget;

namespace tessary {

class AppState;
class SettingsSheetView;

// "Settings", the hub, current for analytics while it shows.
SettingsSheetView* makeSettingsScreen(SettingsServices services, QWidget* parent = nullptr);

// A settings page pushed on the stack; a destination keyed by the session gets its screen afresh for
// another one.
SettingsDestinationView* makeSettingsPage(SettingsDestination destination, SettingsDestinationView::Router router,
                                          QPointer<AppState> appState, QWidget* parent = nullptr);

} // namespace tessary

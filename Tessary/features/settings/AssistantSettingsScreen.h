#pragma once

#include "Tessary/features/settings/AssistantSettingsStore.h"

class QWidget;

namespace tessary {

class AssistantSettingsView;

// "Your assistant": the screen makes the store and each voice picker's store, reads the assistant the
// first time the page shows, on "Try again" and for another account, reads the voices again on "Retry
// voices", and keeps the header on the assistant's current name.
AssistantSettingsView* makeAssistantSettingsScreen(AssistantSettingsStore::Services services,
                                                   QWidget* parent = nullptr);

} // namespace tessary

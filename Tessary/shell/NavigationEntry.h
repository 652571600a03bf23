#pragma once

#include "Tessary/settings/SettingsDestination.h"
#include "Tessary/shell/NativeConnectorDestination.h"

#include <variant>

namespace tessary {

// A page pushed on a navigation stack: a settings page or what a mini-app destination shows.
using NavigationEntry = std::variant<SettingsDestination, NativeConnectorDestination>;

} // namespace tessary

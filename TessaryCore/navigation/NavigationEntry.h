#pragma once

#include "TessaryCore/navigation/SettingsDestination.h"
#include "TessaryCore/navigation/NativeConnectorDestination.h"

#include <variant>

namespace tessary {

// A page pushed on a navigation stack: a settings page or what a mini-app destination shows.
using NavigationEntry = std::variant<SettingsDestination, NativeConnectorDestination>;

} // namespace tessary

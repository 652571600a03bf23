#pragma once

#include "TessaryCore/navigation/SettingsDestination.h"

#include <functional>

class QWidget;

namespace tessary {
class DictationVocabularyAPI;
}

namespace tessary {

// The one routing table of the settings pages: which screen each destination opens, and the hub
// as the "settings" feature of the launcher and the menu.
namespace SettingsRoutes {

struct Hooks {
    // The desktop-companion switch row of the hub.
    std::function<QWidget*(QWidget* parent)> companionRow;
    // The dictation pages: the dictation settings and the pages they open.
    std::function<QWidget*(SettingsDestination destination, QWidget* parent)> dictation;
    // The vocabulary's requests; none: over the application's one client.
    DictationVocabularyAPI* vocabulary = nullptr;
};

// Registers the hub with the feature router; the application calls it once at start.
void install(Hooks hooks = {});
// The screen of a destination, built under `parent` (whose screen environment it reads); nullptr
// while that screen is not part of this build.
QWidget* screen(SettingsDestination destination, QWidget* parent);
// The page pushed for a destination: the screen, or the "not available yet" page.
QWidget* page(SettingsDestination destination, QWidget* parent);

} // namespace SettingsRoutes

} // namespace tessary

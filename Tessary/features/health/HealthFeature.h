#pragma once

#include <functional>

class QWidget;

namespace tessary {

class AppleHealthSync;

// The Health reader and the Apple Health screen over one sync engine.
namespace HealthFeature {

// Registers the reader with the feature router; the engine outlives every screen.
void install(AppleHealthSync& engine);

// The Apple Health screen: with `settingsOnly` only the connection, the error and the privacy note.
// `dismiss` is what the connect content's "Done" does.
QWidget* appleHealthScreen(bool settingsOnly, std::function<void()> dismiss, QWidget* parent);

} // namespace HealthFeature

} // namespace tessary

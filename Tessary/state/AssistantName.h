#pragma once

#include <QString>

#include <functional>

class QObject;

namespace tessary {

class AppState;

// The assistant's name as the user set it; the default name without an app state (a screen
// outside the shell).
QString assistantName(const AppState* state);

// Calls `apply` with the assistant's name each time the user renames it, for as long as `receiver`
// lives. Nothing happens without an app state.
void followAssistantName(AppState* state, QObject* receiver, std::function<void(const QString&)> apply);

} // namespace tessary

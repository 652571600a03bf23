#pragma once

#include <functional>

class QObject;

namespace tessary {

class AppState;

// Calls `apply` each time the signed-in account changes (the session token), for as long as
// `receiver` lives. Nothing happens without an app state.
void followAccount(AppState* state, QObject* receiver, std::function<void()> apply);

} // namespace tessary

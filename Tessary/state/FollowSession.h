#pragma once

#include "Tessary/state/AppState.h"
#include "Tessary/state/AssistantName.h"
#include "Tessary/state/FollowAccount.h"

#include <optional>
#include <utility>

namespace tessary {

// Keeps a session on the application's account (its token) for as long as the session lives.
// Without an app state it keeps the token it was made with.
template <typename Session>
void followToken(AppState* state, Session* session)
{
    followAccount(state, session, [session, state] { session->setToken(state->token()); });
}

// The same, and on the assistant's name as the user sets it.
template <typename Session>
void followAppState(AppState* state, Session* session)
{
    session->setAssistantName(assistantName(state));
    followAssistantName(state, session, [session](const QString& name) { session->setAssistantName(name); });
    followToken(state, session);
}

// A mini app's session made for the application's account now (`Session(token, args…)`) and kept
// on it from then on.
template <typename Session, typename... Args>
Session* sessionOfApp(AppState* state, Args&&... args)
{
    auto* session = new Session(state ? state->token() : std::nullopt, std::forward<Args>(args)...);
    followAppState(state, session);
    return session;
}

} // namespace tessary

/*
 * Narrows the app state's didChange signal to the token field; apply gets no value and reads the
 * new token from the state itself.
 */
#include "Tessary/state/FollowAccount.h"

#include "Tessary/state/AppState.h"

#include <utility>

namespace tessary {

void followAccount(AppState* state, QObject* receiver, std::function<void()> apply)
{
    if (!state)
        return;
    QObject::connect(state, &AppState::didChange, receiver, [apply = std::move(apply)](AppState::Field field) {
        if (field == AppState::Field::token)
            apply();
    });
}

} // namespace tessary

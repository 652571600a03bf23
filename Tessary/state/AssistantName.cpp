/*
 * Reads the name out of the app state's assistant preferences and passes later values on through
 * didChange.
 */
#include "Tessary/state/AssistantName.h"

#include "Tessary/state/AppState.h"

#include <utility>

namespace tessary {

QString assistantName(const AppState* state)
{
    return state ? state->assistantPreferences().name : AssistantPreferences{}.name;
}

void followAssistantName(AppState* state, QObject* receiver, std::function<void(const QString&)> apply)
{
    if (!state)
        return;
    // Nothing is delivered for the current name, so a caller reads assistantName first, as
    // followAppState does.
    QObject::connect(state, &AppState::didChange, receiver, [state, apply = std::move(apply)](AppState::Field field) {
        if (field == AppState::Field::assistantPreferences)
            apply(state->assistantPreferences().name);
    });
}

} // namespace tessary

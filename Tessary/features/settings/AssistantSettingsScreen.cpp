/*
 * Builds the assistant settings page and wires its view to a new store. The view asks for reads
 * through signals, and the store answers them for the account signed in at that moment. A change
 * of token clears the store and starts a fresh read.
 */
#include "Tessary/features/settings/AssistantSettingsScreen.h"

#include "Tessary/features/settings/ui/AssistantSettingsView.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/AssistantName.h"

namespace tessary {

AssistantSettingsView* makeAssistantSettingsScreen(AssistantSettingsStore::Services services, QWidget* parent)
{
    auto* store = new AssistantSettingsStore(services);
    AssistantSettingsView::Parts parts;
    parts.mailboxSections = services.mailboxSections;
    parts.numberSection = services.numberSection;
    // Runs for each picker, so every one starts from the draft and voice lists as they are then.
    parts.voiceSelection = [store, audio = services.audio] {
        return new AssistantVoiceSelectionStore(store->draft(), store->pickerInputs(), audio);
    };
    auto* view = new AssistantSettingsView(store, std::move(parts), parent);
    QObject::connect(view, &AssistantSettingsView::readRequested, store, [store] { store->load(); });
    QObject::connect(view, &AssistantSettingsView::voicesRetryRequested, store, [store] {
        const AppState* state = store->services().appState;
        if (state && state->token())
            store->loadVoices(*state->token());
    });
    AppState* state = services.appState;
    view->setAssistantName(assistantName(state));
    followAssistantName(state, view, [view](const QString& name) { view->setAssistantName(name); });
    if (state) {
        // Other fields are ignored. Old data is cleared before load() begins; after a sign-out,
        // load() returns at once and the page stays empty.
        QObject::connect(state, &AppState::didChange, view, [view, store](AppState::Field field) {
            if (field != AppState::Field::token)
                return;
            view->closeQuestions();
            store->accountChanged();
            store->load();
            view->rebuildMailbox();
        });
    }
    return view;
}

} // namespace tessary

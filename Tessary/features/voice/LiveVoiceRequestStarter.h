#pragma once

#include <QObject>
#include <QPointer>

namespace tessary {

class AppState;
class ConversationLiveVoice;
class ConversationStore;

// Takes a waiting request to talk to the assistant ("tessaryhq://chat/voice", the desktop's
// "Talk to Quibb" action) and starts the call once the chat has a voice session. A request made
// under another session, or before onboarding finished, is dropped.
class LiveVoiceRequestStarter : public QObject {
    Q_OBJECT
public:
    LiveVoiceRequestStarter(AppState* state, ConversationStore* store, ConversationLiveVoice& voice,
                            QObject* parent = nullptr);

    // Starts the call when a request waits and the chat is ready; otherwise leaves it waiting.
    void take();

private:
    QPointer<AppState> state_;
    QPointer<ConversationStore> store_;
    QPointer<ConversationLiveVoice> voice_;
};

} // namespace tessary

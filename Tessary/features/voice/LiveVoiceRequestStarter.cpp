/*
 * Turns a waiting voice request into a started call. Changes of the request, the token or the chat
 * lead to take(), which checks all conditions anew, so they may come true in any order.
 */
#include "Tessary/features/voice/LiveVoiceRequestStarter.h"

#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/conversation/store/ConversationStore.h"

namespace tessary {

LiveVoiceRequestStarter::LiveVoiceRequestStarter(AppState* state, ConversationStore* store,
                                                 ConversationLiveVoice& voice, QObject* parent)
    : QObject(parent), state_(state), store_(store), voice_(&voice)
{
    if (state)
        connect(state, &AppState::didChange, this, [this](AppState::Field field) {
            if (field == AppState::Field::liveVoiceRequestToken || field == AppState::Field::token)
                take();
        });
    // The request waits until the chat knows its voice session.
    if (store)
        connect(store, &ConversationStore::changed, this, [this] { take(); });
    // The request may predate this object, and then no signal would announce it.
    take();
}

void LiveVoiceRequestStarter::take()
{
    if (!state_ || !store_ || !voice_ || !state_->liveVoiceRequestToken())
        return;
    const auto session = store_->voiceSessionID();
    if (!session || voice_->state() != LiveVoice::State::idle)
        return;
    const auto token = state_->token();
    // The request is taken before the token is tested, so one without a token is used up rather
    // than left waiting.
    if (!state_->takeLiveVoiceRequest() || !token)
        return;
    voice_->start(*token, *session, store_.data());
}

} // namespace tessary

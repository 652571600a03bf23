/*
 * Sorts dictation states into busy and not busy: saved, failed and empty still count as busy,
 * while review, blocked and deliveryUncertain do not.
 */
#include "Tessary/features/chat/ConversationScreenPorts.h"

namespace tessary {

bool ConversationScreenDictation::isBusy(State state)
{
    switch (state) {
    case State::permission:
    case State::recording:
    case State::transcribing:
    case State::saved:
    case State::failed:
    case State::empty:
    case State::sending: return true;
    case State::idle:
    case State::review:
    case State::blocked:
    case State::deliveryUncertain: return false;
    }
    return false;
}

} // namespace tessary

/*
 * Reduces an audio route to one diagnostics word by its first output alone; inputs and later
 * outputs have no say. A route with no outputs gives the same "other" as a port type without a
 * word of its own.
 */
#include "TessaryCore/voice/LiveVoiceAudioOutput.h"

namespace tessary {

QString LiveVoiceAudioRoute::label() const
{
    if (outputs.empty())
        return QStringLiteral("other");
    switch (outputs.front().type) {
    case LiveVoiceAudioPort::Type::builtInSpeaker: return QStringLiteral("speaker");
    case LiveVoiceAudioPort::Type::builtInReceiver: return QStringLiteral("receiver");
    case LiveVoiceAudioPort::Type::bluetoothA2DP:
    case LiveVoiceAudioPort::Type::bluetoothHFP:
    case LiveVoiceAudioPort::Type::bluetoothLE: return QStringLiteral("bluetooth");
    case LiveVoiceAudioPort::Type::headphones: return QStringLiteral("headphones");
    case LiveVoiceAudioPort::Type::builtInMicrophone:
    case LiveVoiceAudioPort::Type::other: break;
    }
    return QStringLiteral("other");
}

} // namespace tessary

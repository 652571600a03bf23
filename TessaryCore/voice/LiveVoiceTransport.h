#pragma once

#include "TessaryCore/voice/LiveVoiceAudioOutput.h"
#include "TessaryCore/voice/VoiceDiagnosticEvent.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace tessary {

// The media side of one live voice call: microphone, remote audio, the provider's control
// channel and statistics. It produces the complete offer and applies the backend's answer; it
// never talks to the backend itself. Every member is used on the main thread, and the two
// callbacks are only ever called there. One instance serves one call and is not reused after
// close().
class LiveVoiceTransport {
public:
    virtual ~LiveVoiceTransport() = default;

    // Event names: "audio.ready", "voice.speaking", "voice.listening", "error", and the `type` of
    // every message on the control channel.
    std::function<void(const QString&)> onEvent;
    std::function<void(VoiceDiagnosticEvent)> onDiagnostic;

    virtual QCoro::Task<bool> requestMicrophonePermission() = 0;
    // Sets the call up and returns the offer once ICE gathering has completed. Throws on failure
    // (CodedError URLError::timedOut after the gathering limit, URLError::cancelled after close()).
    virtual QCoro::Task<QString> start() = 0;
    // Applies the answer; the microphone flows and statistics begin. Throws on failure.
    virtual QCoro::Task<> answer(QString sdp) = 0;
    virtual void setMuted(bool muted) = 0;
    // Throws CodedError when the output cannot be chosen.
    virtual void selectAudioOutput(const LiveVoiceAudioOutput& output) = 0;
    // Tears everything down; nothing is delivered afterwards. Safe to call more than once.
    virtual void close() = 0;
};

} // namespace tessary

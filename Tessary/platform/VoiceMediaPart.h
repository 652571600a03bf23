#pragma once

#include "TessaryCore/dictation/QuilletAudioCapture.h"
#include "TessaryCore/voice/LiveVoiceTransport.h"

#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <chrono>
#include <functional>
#include <memory>

namespace tessary {

class VoiceAudioSession;

struct ConversationWebRTCOptions {
    // GStreamer descriptions of the microphone source and the speaker sink.
    QString microphone = QStringLiteral("autoaudiosrc");
    QString speaker = QStringLiteral("autoaudiosink");
    // When set, ICE gathers only these addresses: loopback for the local stand-in backend and
    // tests. Empty for real calls.
    QStringList localAddresses;
    std::chrono::milliseconds gatheringTimeout{10000};
    std::chrono::milliseconds statisticsInterval{200};
    // Answers the microphone permission; by default it is granted when an input device exists.
    std::function<bool()> microphonePermission;
    // The desktop's audio by default.
    VoiceAudioSession* audio = nullptr;
    // Follow the network path for diagnostics.
    bool watchNetwork = true;
    // Cancel the speaker's echo in the microphone (with noise suppression and gain control), where
    // GStreamer's elements for it are installed.
    bool echoCancellation = true;
};

// GStreamer for live voice and keyboard dictation, a plug-in loaded the first time a call or a take
// starts, so that a window without either maps none of its libraries. The part runs in the
// application's process and uses the application's own classes (the desktop's audio, errors,
// statistics), which the application exports to it.
class VoiceMediaPart {
public:
    virtual ~VoiceMediaPart() = default;

    // One call's transport on webrtcbin.
    virtual std::shared_ptr<LiveVoiceTransport> transport(ConversationWebRTCOptions options) = 0;
    // Keyboard dictation's microphone; `source` is a launch description of the input, empty for the
    // environment's or the default one.
    virtual std::shared_ptr<QuilletAudioCapture> dictationCapture(QString source) = 0;

    // The part, loaded on first use; null when it cannot be loaded.
    static VoiceMediaPart* shared();
    // A call's transport from the part; without the part, one that never starts.
    static std::shared_ptr<LiveVoiceTransport> callTransport(ConversationWebRTCOptions options);
    // Keyboard dictation's microphone from the part, which loads when a take first needs the input.
    static std::shared_ptr<QuilletAudioCapture> deferredDictationCapture();
};

} // namespace tessary

#define TessaryVoiceMediaPart_iid "com.tessaryhq.Tessary.VoiceMediaPart/1"
Q_DECLARE_INTERFACE(tessary::VoiceMediaPart, TessaryVoiceMediaPart_iid)

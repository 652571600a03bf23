#pragma once

namespace tessary {

// What the chat says when no microphone can be used. On this desktop an application may record whenever
// an input device is there: there is no permission to grant, only a microphone to connect, or to turn on
// in the desktop's sound settings.
struct MicrophoneNotice {
    static constexpr const char* dictation =
        "No microphone is available. Connect one or turn it on in your desktop’s sound settings, or keep typing.";
    static constexpr const char* voice =
        "No microphone is available. Connect one or turn it on in your desktop’s sound settings to start voice.";
};

} // namespace tessary

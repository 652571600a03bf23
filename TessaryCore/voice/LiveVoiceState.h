#pragma once

#include <QObject>
#include <QString>

namespace tessary {

namespace LiveVoice {
Q_NAMESPACE

// Where the live voice conversation with the assistant stands.
enum class State { idle, permission, finishingPrevious, connecting, live, ending };
Q_ENUM_NS(State)

} // namespace LiveVoice

// The call's status as a live activity would publish it.
struct VoiceActivityAttributes {
    struct ContentState {
        bool muted = false;
        QString label;    // may be empty
        QString reaction; // raw name of an avatar reaction, possibly unknown
        bool reconnecting = false;

        friend bool operator==(const ContentState&, const ContentState&) = default;
    };
};

} // namespace tessary

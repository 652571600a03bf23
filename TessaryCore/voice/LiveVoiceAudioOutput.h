#pragma once

#include <QString>

#include <vector>

namespace tessary {

// The audio route the user picks for a call: the default speaker, or the port with this id.
class LiveVoiceAudioOutput {
public:
    enum class Kind { speaker, input };

    static LiveVoiceAudioOutput speaker() { return LiveVoiceAudioOutput(Kind::speaker, {}); }
    static LiveVoiceAudioOutput input(QString uid) { return LiveVoiceAudioOutput(Kind::input, std::move(uid)); }

    Kind kind() const { return kind_; }
    // The port's id; empty for the speaker.
    const QString& uid() const { return uid_; }

    friend bool operator==(const LiveVoiceAudioOutput&, const LiveVoiceAudioOutput&) = default;

private:
    LiveVoiceAudioOutput(Kind kind, QString uid) : kind_(kind), uid_(std::move(uid)) { }

    Kind kind_;
    QString uid_;
};

// One audio port as the call controls list it.
struct LiveVoiceAudioPort {
    enum class Type {
        builtInSpeaker,
        builtInReceiver,
        builtInMicrophone,
        bluetoothA2DP,
        bluetoothHFP,
        bluetoothLE,
        headphones,
        other
    };

    QString uid;
    QString name;
    Type type = Type::other;

    friend bool operator==(const LiveVoiceAudioPort&, const LiveVoiceAudioPort&) = default;
};

// The route audio takes now: its outputs and inputs in route order.
struct LiveVoiceAudioRoute {
    std::vector<LiveVoiceAudioPort> outputs;
    std::vector<LiveVoiceAudioPort> inputs;

    friend bool operator==(const LiveVoiceAudioRoute&, const LiveVoiceAudioRoute&) = default;

    // The diagnostics label of the first output: "speaker", "receiver", "bluetooth", "headphones" or "other".
    QString label() const;
};

} // namespace tessary

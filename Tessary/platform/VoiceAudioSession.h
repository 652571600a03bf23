#pragma once

#include "TessaryCore/voice/LiveVoiceAudioOutput.h"

#include <QObject>

#include <memory>
#include <vector>

namespace tessary {

// The desktop's audio as a voice call uses it: which output and input the call's audio takes,
// the outputs the user may pick, and the ringback played while the call is set up. The picker's
// "speaker" follows the system's default output; a port id names one output device.
class VoiceAudioSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~VoiceAudioSession() override;

    // The process-wide session on the desktop's audio devices.
    static VoiceAudioSession& shared();

    // Holds the audio for a call; throws CodedError when there is nothing to play to.
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    virtual bool isActive() const = 0;

    virtual LiveVoiceAudioRoute currentRoute() const = 0;
    // Every output the picker offers besides the speaker.
    virtual std::vector<LiveVoiceAudioPort> availablePorts() const = 0;
    // Throws CodedError URLError::resourceUnavailable for a port that is gone.
    virtual void select(const LiveVoiceAudioOutput& output) = 0;
    // The device the call's audio should play to; empty for the system's default.
    virtual QString outputDevice() const = 0;

    // Loops the ringback until stopped; silently nothing when there is no output.
    virtual void playRingback() = 0;
    virtual void stopRingback() = 0;

signals:
    // The route changed: a device came or went, or the default moved.
    void routeChanged();
};

// A session without devices: nothing plays, the route is empty, picking a port fails. Used where
// no sound may be made (tests, headless runs).
class SilentVoiceAudioSession : public VoiceAudioSession {
    Q_OBJECT
public:
    using VoiceAudioSession::VoiceAudioSession;

    void activate() override { active_ = true; }
    void deactivate() override { active_ = false; }
    bool isActive() const override { return active_; }
    LiveVoiceAudioRoute currentRoute() const override { return {}; }
    std::vector<LiveVoiceAudioPort> availablePorts() const override { return {}; }
    void select(const LiveVoiceAudioOutput& output) override;
    QString outputDevice() const override { return {}; }
    void playRingback() override { }
    void stopRingback() override { }

private:
    bool active_ = false;
};

} // namespace tessary

/*
 * Picks where a voice call's audio goes on the desktop and loops the ringback there. The route is
 * worked out from the media part's device list at each request, and a device picked by id wins
 * over the system default while it is present. Picks and device changes both end in one comparison
 * with the last announced route, which decides whether routeChanged is emitted. Without a media
 * part, the shared session is a silent one with an empty route.
 */
#include "Tessary/platform/VoiceAudioSession.h"

#include "TessaryCore/net/CodedError.h"
#include "TessaryCore/voice/VoiceRingback.h"

#include "Tessary/platform/MediaPart.h"

#include <algorithm>
#include <optional>

namespace tessary {

namespace {

// Matches on substrings of the lowercased id and description, Bluetooth first: a device with
// "bluez" in its id and "Headset" in its description counts as bluetoothA2DP, not headphones.
LiveVoiceAudioPort::Type typeOf(const MediaAudioDevice& device)
{
    const QString id = device.id.toLower();
    const QString name = device.description.toLower();
    if (id.contains(u"bluez") || name.contains(u"bluetooth"))
        return LiveVoiceAudioPort::Type::bluetoothA2DP;
    if (id.contains(u"headphone") || id.contains(u"headset") || name.contains(u"headphone")
        || name.contains(u"headset"))
        return LiveVoiceAudioPort::Type::headphones;
    return LiveVoiceAudioPort::Type::other;
}

LiveVoiceAudioPort portOf(const MediaAudioDevice& device)
{
    return {device.id, device.description, typeOf(device)};
}

// The desktop's devices through the media part, which the first call loads.
class DesktopVoiceAudioSession final : public VoiceAudioSession {
public:
    explicit DesktopVoiceAudioSession(MediaPart& media) : media_(media)
    {
        watch_ = media_.watchAudioDevices([this] { devicesChanged(); });
        // The starting point for devicesChanged: a device event that leaves the route equal to
        // this one is not announced.
        lastRoute_ = currentRoute();
    }

    void activate() override
    {
        // One listed output is enough even when no default is set. The throw comes before active_
        // changes, so a refused call leaves the session as it was.
        if (!media_.defaultAudioOutput() && media_.audioOutputs().empty())
            throw URLError::make(URLError::resourceUnavailable);
        active_ = true;
    }
    void deactivate() override
    {
        stopRingback();
        active_ = false;
        // A pick lasts for one call; the next one starts on the default output again.
        chosen_.clear();
    }
    bool isActive() const override { return active_; }

    LiveVoiceAudioRoute currentRoute() const override
    {
        LiveVoiceAudioRoute route;
        if (const auto chosen = chosenDevice()) {
            route.outputs.push_back(portOf(*chosen));
        } else if (const auto output = media_.defaultAudioOutput()) {
            // Following the default is the "speaker" of the picker.
            route.outputs.push_back({output->id, output->description, LiveVoiceAudioPort::Type::builtInSpeaker});
        }
        if (const auto input = media_.defaultAudioInput())
            route.inputs.push_back({input->id, input->description, LiveVoiceAudioPort::Type::builtInMicrophone});
        return route;
    }

    std::vector<LiveVoiceAudioPort> availablePorts() const override
    {
        std::vector<LiveVoiceAudioPort> ports;
        for (const MediaAudioDevice& device : media_.audioOutputs())
            ports.push_back(portOf(device));
        return ports;
    }

    void select(const LiveVoiceAudioOutput& output) override
    {
        if (output.kind() == LiveVoiceAudioOutput::Kind::speaker) {
            chosen_.clear();
        } else {
            // Any kind but speaker is looked up by its uid. A missing device throws before chosen_
            // is touched, so the earlier pick stays in force.
            const auto outputs = media_.audioOutputs();
            const bool present = std::any_of(outputs.begin(), outputs.end(),
                                             [&](const MediaAudioDevice& d) { return d.id == output.uid(); });
            if (!present)
                throw URLError::make(URLError::resourceUnavailable);
            chosen_ = output.uid();
        }
        // Announced even when the route is the same, so each successful pick gets a routeChanged.
        announceRoute(true);
    }

    QString outputDevice() const override
    {
        const auto chosen = chosenDevice();
        return chosen ? chosen->id : QString();
    }

    void playRingback() override
    {
        // Ends a ringback that is still looping, so two never play at once.
        stopRingback();
        const auto chosen = chosenDevice();
        // An empty id asks for the default output. The output may be null, or refuse to start;
        // either way ringback_ ends up null and the call goes on without the tone.
        ringback_ = media_.pcmOutput(chosen ? chosen->id : QString(), 16000, 1, 0.35);
        // The samples follow the 44-byte header.
        if (ringback_ && !ringback_->start(voiceRingback().mid(44), true, {}))
            ringback_.reset();
    }

    void stopRingback() override
    {
        if (ringback_)
            ringback_->stop();
        ringback_.reset();
    }

private:
    // Searches the current device list each time instead of keeping the device, so a picked output
    // that was unplugged counts as no pick at once, even before devicesChanged has run.
    std::optional<MediaAudioDevice> chosenDevice() const
    {
        if (chosen_.isEmpty())
            return std::nullopt;
        for (const MediaAudioDevice& device : media_.audioOutputs())
            if (device.id == chosen_)
                return device;
        return std::nullopt;
    }

    void devicesChanged()
    {
        // A chosen device that went away gives the call back to the default.
        if (!chosen_.isEmpty() && !chosenDevice())
            chosen_.clear();
        announceRoute(false);
    }

    void announceRoute(bool always)
    {
        const LiveVoiceAudioRoute route = currentRoute();
        if (!always && route == lastRoute_)
            return;
        // Stored before the signal, so a slot that calls back into the session is compared with
        // the new route.
        lastRoute_ = route;
        emit routeChanged();
    }

    MediaPart& media_;
    std::shared_ptr<void> watch_;
    bool active_ = false;
    // Id of the picked output; empty while the call follows the system default.
    QString chosen_;
    LiveVoiceAudioRoute lastRoute_;
    std::unique_ptr<MediaPcmOutput> ringback_;
};

} // namespace

VoiceAudioSession::~VoiceAudioSession() = default;

// The choice between the two sessions is made once, on the first call, and holds for the life of
// the process. The object is never deleted, so the reference stays valid during shutdown.
VoiceAudioSession& VoiceAudioSession::shared()
{
    // Without the media part there is nothing to play to: a call then fails as it does without devices.
    static VoiceAudioSession* session = []() -> VoiceAudioSession* {
        if (MediaPart* media = MediaPart::shared())
            return new DesktopVoiceAudioSession(*media);
        return new SilentVoiceAudioSession;
    }();
    return *session;
}

// Only an input pick fails. Any other is reported as a route change, although the route stays
// empty.
void SilentVoiceAudioSession::select(const LiveVoiceAudioOutput& output)
{
    if (output.kind() == LiveVoiceAudioOutput::Kind::input)
        throw URLError::make(URLError::resourceUnavailable);
    emit routeChanged();
}

} // namespace tessary

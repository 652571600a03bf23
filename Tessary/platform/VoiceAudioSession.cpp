#include "Tessary/platform/VoiceAudioSession.h"

#include "TessaryCore/net/CodedError.h"
#include "TessaryCore/voice/VoiceRingback.h"

#include "Tessary/platform/MediaPart.h"

#include <algorithm>
#include <optional>

namespace tessary {

namespace {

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
    explicit DesktopVoiceAudioSession(MediaPart& media) : m_media(media)
    {
        m_watch = m_media.watchAudioDevices([this] { devicesChanged(); });
        m_lastRoute = currentRoute();
    }

    void activate() override
    {
        if (!m_media.defaultAudioOutput() && m_media.audioOutputs().empty())
            throw URLError::make(URLError::resourceUnavailable);
        m_active = true;
    }
    void deactivate() override
    {
        stopRingback();
        m_active = false;
        m_chosen.clear();
    }
    bool isActive() const override { return m_active; }

    LiveVoiceAudioRoute currentRoute() const override
    {
        LiveVoiceAudioRoute route;
        if (const auto chosen = chosenDevice()) {
            route.outputs.push_back(portOf(*chosen));
        } else if (const auto output = m_media.defaultAudioOutput()) {
            // Following the default is the "speaker" of the picker.
            route.outputs.push_back({output->id, output->description, LiveVoiceAudioPort::Type::builtInSpeaker});
        }
        if (const auto input = m_media.defaultAudioInput())
            route.inputs.push_back({input->id, input->description, LiveVoiceAudioPort::Type::builtInMicrophone});
        return route;
    }

    std::vector<LiveVoiceAudioPort> availablePorts() const override
    {
        std::vector<LiveVoiceAudioPort> ports;
        for (const MediaAudioDevice& device : m_media.audioOutputs())
            ports.push_back(portOf(device));
        return ports;
    }

    void select(const LiveVoiceAudioOutput& output) override
    {
        if (output.kind() == LiveVoiceAudioOutput::Kind::speaker) {
            m_chosen.clear();
        } else {
            const auto outputs = m_media.audioOutputs();
            const bool present = std::any_of(outputs.begin(), outputs.end(),
                                             [&](const MediaAudioDevice& d) { return d.id == output.uid(); });
            if (!present)
                throw URLError::make(URLError::resourceUnavailable);
            m_chosen = output.uid();
        }
        announceRoute(true);
    }

    QString outputDevice() const override
    {
        const auto chosen = chosenDevice();
        return chosen ? chosen->id : QString();
    }

    void playRingback() override
    {
        stopRingback();
        const auto chosen = chosenDevice();
        m_ringback = m_media.pcmOutput(chosen ? chosen->id : QString(), 16000, 1, 0.35);
        // The samples follow the 44-byte header.
        if (m_ringback && !m_ringback->start(voiceRingback().mid(44), true, {}))
            m_ringback.reset();
    }

    void stopRingback() override
    {
        if (m_ringback)
            m_ringback->stop();
        m_ringback.reset();
    }

private:
    std::optional<MediaAudioDevice> chosenDevice() const
    {
        if (m_chosen.isEmpty())
            return std::nullopt;
        for (const MediaAudioDevice& device : m_media.audioOutputs())
            if (device.id == m_chosen)
                return device;
        return std::nullopt;
    }

    void devicesChanged()
    {
        // A chosen device that went away gives the call back to the default.
        if (!m_chosen.isEmpty() && !chosenDevice())
            m_chosen.clear();
        announceRoute(false);
    }

    void announceRoute(bool always)
    {
        const LiveVoiceAudioRoute route = currentRoute();
        if (!always && route == m_lastRoute)
            return;
        m_lastRoute = route;
        emit routeChanged();
    }

    MediaPart& m_media;
    std::shared_ptr<void> m_watch;
    bool m_active = false;
    QString m_chosen;
    LiveVoiceAudioRoute m_lastRoute;
    std::unique_ptr<MediaPcmOutput> m_ringback;
};

} // namespace

VoiceAudioSession::~VoiceAudioSession() = default;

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

void SilentVoiceAudioSession::select(const LiveVoiceAudioOutput& output)
{
    if (output.kind() == LiveVoiceAudioOutput::Kind::input)
        throw URLError::make(URLError::resourceUnavailable);
    emit routeChanged();
}

} // namespace tessary

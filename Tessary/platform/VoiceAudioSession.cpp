#include "Tessary/platform/VoiceAudioSession.h"

#include "TessaryCore/net/CodedError.h"
#include "TessaryCore/voice/VoiceRingback.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>
#include <optional>

namespace tessary {

namespace {

// The ringback's samples played round and round.
class LoopingBuffer : public QIODevice {
public:
    explicit LoopingBuffer(QByteArray samples, QObject* parent) : QIODevice(parent), m_samples(std::move(samples)) {}

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_samples.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 written = 0;
        while (written < maxSize && !m_samples.isEmpty()) {
            const qint64 n = std::min(maxSize - written, static_cast<qint64>(m_samples.size()) - m_position);
            std::memcpy(data + written, m_samples.constData() + m_position, static_cast<size_t>(n));
            written += n;
            m_position = (m_position + n) % m_samples.size();
        }
        return written;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_samples;
    qint64 m_position = 0;
};

LiveVoiceAudioPort::Type typeOf(const QAudioDevice& device)
{
    const QString id = QString::fromUtf8(device.id()).toLower();
    const QString name = device.description().toLower();
    if (id.contains(u"bluez") || name.contains(u"bluetooth"))
        return LiveVoiceAudioPort::Type::bluetoothA2DP;
    if (id.contains(u"headphone") || id.contains(u"headset") || name.contains(u"headphone") || name.contains(u"headset"))
        return LiveVoiceAudioPort::Type::headphones;
    return LiveVoiceAudioPort::Type::other;
}

LiveVoiceAudioPort portOf(const QAudioDevice& device)
{
    return {QString::fromUtf8(device.id()), device.description(), typeOf(device)};
}

class DesktopVoiceAudioSession final : public VoiceAudioSession {
public:
    DesktopVoiceAudioSession()
    {
        connect(&m_devices, &QMediaDevices::audioOutputsChanged, this, &DesktopVoiceAudioSession::devicesChanged);
        connect(&m_devices, &QMediaDevices::audioInputsChanged, this, &DesktopVoiceAudioSession::devicesChanged);
        m_lastRoute = currentRoute();
    }

    void activate() override
    {
        if (QMediaDevices::defaultAudioOutput().isNull() && QMediaDevices::audioOutputs().isEmpty())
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
        } else if (const QAudioDevice output = QMediaDevices::defaultAudioOutput(); !output.isNull()) {
            // Following the default is the "speaker" of the picker.
            route.outputs.push_back({QString::fromUtf8(output.id()), output.description(),
                                     LiveVoiceAudioPort::Type::builtInSpeaker});
        }
        if (const QAudioDevice input = QMediaDevices::defaultAudioInput(); !input.isNull())
            route.inputs.push_back({QString::fromUtf8(input.id()), input.description(),
                                    LiveVoiceAudioPort::Type::builtInMicrophone});
        return route;
    }

    std::vector<LiveVoiceAudioPort> availablePorts() const override
    {
        std::vector<LiveVoiceAudioPort> ports;
        for (const QAudioDevice& device : QMediaDevices::audioOutputs())
            ports.push_back(portOf(device));
        return ports;
    }

    void select(const LiveVoiceAudioOutput& output) override
    {
        if (output.kind() == LiveVoiceAudioOutput::Kind::speaker) {
            m_chosen.clear();
        } else {
            const auto outputs = QMediaDevices::audioOutputs();
            const bool present = std::any_of(outputs.begin(), outputs.end(), [&](const QAudioDevice& d) {
                return QString::fromUtf8(d.id()) == output.uid();
            });
            if (!present)
                throw URLError::make(URLError::resourceUnavailable);
            m_chosen = output.uid();
        }
        announceRoute(true);
    }

    QString outputDevice() const override
    {
        const auto chosen = chosenDevice();
        return chosen ? QString::fromUtf8(chosen->id()) : QString();
    }

    void playRingback() override
    {
        stopRingback();
        const QAudioDevice device = chosenDevice().value_or(QMediaDevices::defaultAudioOutput());
        if (device.isNull())
            return;
        QAudioFormat format;
        format.setSampleRate(16000);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return;
        m_ringback = new QAudioSink(device, format, this);
        m_ringback->setVolume(0.35);
        // The samples follow the 44-byte header.
        m_ringbackSource = new LoopingBuffer(voiceRingback().mid(44), this);
        m_ringbackSource->open(QIODevice::ReadOnly);
        m_ringback->start(m_ringbackSource);
    }

    void stopRingback() override
    {
        if (m_ringback) {
            m_ringback->stop();
            m_ringback->deleteLater();
            m_ringback = nullptr;
        }
        if (m_ringbackSource) {
            m_ringbackSource->deleteLater();
            m_ringbackSource = nullptr;
        }
    }

private:
    std::optional<QAudioDevice> chosenDevice() const
    {
        if (m_chosen.isEmpty())
            return std::nullopt;
        for (const QAudioDevice& device : QMediaDevices::audioOutputs())
            if (QString::fromUtf8(device.id()) == m_chosen)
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

    QMediaDevices m_devices;
    bool m_active = false;
    QString m_chosen;
    LiveVoiceAudioRoute m_lastRoute;
    QAudioSink* m_ringback = nullptr;
    QIODevice* m_ringbackSource = nullptr;
};

} // namespace

VoiceAudioSession::~VoiceAudioSession() = default;

VoiceAudioSession& VoiceAudioSession::shared()
{
    static VoiceAudioSession* session = new DesktopVoiceAudioSession;
    return *session;
}

void SilentVoiceAudioSession::select(const LiveVoiceAudioOutput& output)
{
    if (output.kind() == LiveVoiceAudioOutput::Kind::input)
        throw URLError::make(URLError::resourceUnavailable);
    emit routeChanged();
}

} // namespace tessary

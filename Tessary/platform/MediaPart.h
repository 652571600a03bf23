#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace tessary {

// An audio device of the desktop, by its stable id.
struct MediaAudioDevice {
    QString id;
    QString description;

    bool operator==(const MediaAudioDevice&) const = default;
};

// A recording held in memory, played on the default output.
class MediaPlayback {
public:
    struct Events {
        std::function<void()> ready;
        std::function<void()> failed;
        std::function<void(qint64 milliseconds)> position;
        std::function<void()> ended;
        // The output it plays through went away.
        std::function<void()> outputLost;
    };

    virtual ~MediaPlayback() = default;
    virtual void setEvents(Events events) = 0;
    // The whole recording; `name` hints at its format.
    virtual void open(const QByteArray& bytes, const QUrl& name) = 0;
    virtual void play(float rate) = 0;
    virtual void pause() = 0;
    virtual void setRate(float rate) = 0;
    virtual void seek(qint64 milliseconds) = 0;
    // 0 until known.
    virtual qint64 duration() const = 0;
};

// 16-bit samples played once or round and round on one output.
class MediaPcmOutput {
public:
    virtual ~MediaPcmOutput() = default;
    // False when the device cannot take the format; `finished` runs once a single play has ended.
    virtual bool start(const QByteArray& samples, bool loop, std::function<void()> finished) = 0;
    virtual void stop() = 0;
};

// Qt Multimedia, a plug-in loaded the first time something plays, records or asks for devices.
class MediaPart {
public:
    virtual ~MediaPart() = default;

    virtual std::unique_ptr<MediaPlayback> playback() = 0;
    // Mono or stereo at `sampleRate` on the device (the default output when the id is empty);
    // none without such a device.
    virtual std::unique_ptr<MediaPcmOutput> pcmOutput(const QString& device, int sampleRate, int channels,
                                                      double volume) = 0;
    virtual std::vector<MediaAudioDevice> audioOutputs() = 0;
    virtual std::vector<MediaAudioDevice> audioInputs() = 0;
    virtual std::optional<MediaAudioDevice> defaultAudioOutput() = 0;
    virtual std::optional<MediaAudioDevice> defaultAudioInput() = 0;
    // `changed` runs on the main thread whenever audio devices come or go, as long as the answer lives.
    virtual std::shared_ptr<void> watchAudioDevices(std::function<void()> changed) = 0;
    // The camera sheet: a live preview, "Take Photo" and "Cancel"; a photo reaches `captured` once
    // (nothing when it failed) and the sheet closes. Deletes itself on closing.
    virtual QDialog* cameraSheet(std::function<void(std::optional<QImage>)> captured, QWidget* parent) = 0;

    // The part, loaded on first use; null when it cannot be loaded.
    static MediaPart* shared();
};

} // namespace tessary

#define TessaryMediaPart_iid "com.tessaryhq.Tessary.MediaPart/1"
Q_DECLARE_INTERFACE(tessary::MediaPart, TessaryMediaPart_iid)

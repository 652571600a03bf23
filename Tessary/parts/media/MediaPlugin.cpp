// Qt Multimedia behind MediaPart: loaded the first time something plays, records or lists audio
// devices, so the first window starts without it (and without its sound server connection).
#include "Tessary/platform/MediaPart.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QCamera>
#include <QDialog>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <algorithm>
#include <cstring>

namespace tessary {

namespace {

// An empty std::function throws when invoked, so events go through this helper, which skips a
// handler that was not set.
template <typename F, typename... A>
void call(const F& f, A&&... a)
{
    if (f)
        f(std::forward<A>(a)...);
}

// Ids are bytes in Qt and text in MediaAudioDevice. pcmOutput() converts with the same fromUtf8
// before comparing, so the two conversions must stay alike or a listed id would no longer find its
// device.
MediaAudioDevice deviceOf(const QAudioDevice& device)
{
    return {QString::fromUtf8(device.id()), device.description()};
}

std::vector<MediaAudioDevice> devicesOf(const QList<QAudioDevice>& list)
{
    std::vector<MediaAudioDevice> out;
    out.reserve(size_t(list.size()));
    for (const QAudioDevice& d : list)
        out.push_back(deviceOf(d));
    return out;
}

class Playback final : public QObject, public MediaPlayback {
public:
    Playback() : player_(new QMediaPlayer(this)), output_(new QAudioOutput(this)), devices_(new QMediaDevices(this))
    {
        player_->setAudioOutput(output_);
        connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus media) {
            switch (media) {
            // Three statuses lead to the same event, so `ready` can arrive more than once for one
            // source, for instance at Loaded and again at Buffered.
            case QMediaPlayer::LoadedMedia:
            case QMediaPlayer::BufferingMedia:
            case QMediaPlayer::BufferedMedia: call(events_.ready); break;
            // A source that cannot be loaded may also raise errorOccurred below, so `failed` can
            // come twice for one open().
            case QMediaPlayer::InvalidMedia: call(events_.failed); break;
            case QMediaPlayer::EndOfMedia: call(events_.ended); break;
            default: break;
            }
        });
        connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
            if (error != QMediaPlayer::NoError)
                call(events_.failed);
        });
        connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 ms) { call(events_.position, ms); });
        // The output in use going away pauses playback, as unplugging headphones does.
        connect(devices_, &QMediaDevices::audioOutputsChanged, this, [this] {
            const QAudioDevice current = output_->device();
            if (current.isNull())
                return;
            // The signal says only that the list changed. The loop looks for the id in use and
            // stays quiet when it is still there, as when another device was plugged in.
            for (const QAudioDevice& device : QMediaDevices::audioOutputs())
                if (device.id() == current.id())
                    return;
            call(events_.outputLost);
        });
    }
    ~Playback() override
    {
        // Handlers are dropped first, so the status changes stop() causes do not reach an owner
        // that is letting go of this object. Stopping comes here because buffer_, a member, is
        // destroyed before the player, which the QObject base deletes as a child.
        events_ = {};
        player_->stop();
    }

    void setEvents(Events events) override { events_ = std::move(events); }
    void open(const QByteArray& bytes, const QUrl& name) override
    {
        // QBuffer ignores setData() while it is open, so a second open() has to close it first.
        // The buffer holds the bytes for as long as the player reads from it; the URL only helps
        // the player recognise the kind of media.
        buffer_.close();
        buffer_.setData(bytes);
        buffer_.open(QIODevice::ReadOnly);
        player_->setSourceDevice(&buffer_, name);
    }
    void play(float rate) override
    {
        player_->setPlaybackRate(rate);
        player_->play();
    }
    void pause() override
    {
        // Pausing a stopped player would move it to the paused state, so only one that is playing
        // is paused.
        if (player_->playbackState() == QMediaPlayer::PlayingState)
            player_->pause();
    }
    void setRate(float rate) override { player_->setPlaybackRate(rate); }
    void seek(qint64 milliseconds) override { player_->setPosition(milliseconds); }
    qint64 duration() const override { return player_->duration(); }

private:
    QMediaPlayer* player_;
    QAudioOutput* output_;
    QMediaDevices* devices_;
    QBuffer buffer_;
    Events events_;
};

// Samples read round and round.
class LoopingBuffer : public QIODevice {
public:
    LoopingBuffer(QByteArray samples, QObject* parent) : QIODevice(parent), samples_(std::move(samples)) { }

    bool isSequential() const override { return true; }
    // The samples never run out, so the whole length is reported wherever position_ stands; the
    // base class adds what it has already buffered.
    qint64 bytesAvailable() const override { return samples_.size() + QIODevice::bytesAvailable(); }

protected:
    // Fills the whole request, wrapping as often as needed. With 10 bytes of samples, position_ at
    // 8 and 15 bytes asked for, it copies 2, then 10, then 3, and leaves position_ at 3.
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 written = 0;
        // The check for empty samples ends the loop at once with 0 bytes; without it the loop
        // would not advance and the modulo would divide by zero.
        while (written < maxSize && !samples_.isEmpty()) {
            const qint64 n = std::min(maxSize - written, qint64(samples_.size()) - position_);
            std::memcpy(data + written, samples_.constData() + position_, size_t(n));
            written += n;
            position_ = (position_ + n) % samples_.size();
        }
        return written;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray samples_;
    qint64 position_ = 0;
};

// Plays one block of samples at a time on a fixed device, format and volume. Each start() makes a
// new sink and source, and stop() lets both go, so sink_ and source_ are either both set or both
// null between calls.
class PcmOutput final : public QObject, public MediaPcmOutput {
public:
    PcmOutput(QAudioDevice device, QAudioFormat format, double volume)
        : device_(std::move(device)), format_(format), volume_(volume)
    {
    }
    ~PcmOutput() override { stop(); }

    // Starting again cuts off the sound before it without calling that sound's `finished`. On
    // false nothing plays and the new `finished` is not kept, but the earlier sound has been
    // stopped all the same.
    bool start(const QByteArray& samples, bool loop, std::function<void()> finished) override
    {
        stop();
        if (device_.isNull() || !device_.isFormatSupported(format_))
            return false;
        sink_ = new QAudioSink(device_, format_, this);
        sink_->setVolume(volume_);
        if (loop) {
            // This source does not run dry unless the samples are empty, so a loop normally goes
            // on until stop().
            source_ = new LoopingBuffer(samples, this);
        } else {
            auto* buffer = new QBuffer(this);
            buffer->setData(samples);
            source_ = buffer;
        }
        source_->open(QIODevice::ReadOnly);
        finished_ = std::move(finished);
        connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
            // Idle means the sink has used up its source. Stopped reaches this handler when the
            // sink ends by itself, as on a device error, because stop() disconnects before
            // stopping it.
            if (state == QAudio::IdleState || state == QAudio::StoppedState) {
                // The callback is taken out first because stop() clears finished_. It is called
                // last, from a local, because it may start the next sound or destroy this object.
                auto done = std::exchange(finished_, {});
                stop();
                call(done);
            }
        });
        sink_->start(source_);
        return true;
    }

    void stop() override
    {
        finished_ = {};
        if (sink_) {
            // Disconnected before stopping, or the sink's change to Stopped would run the handler
            // above again from inside stop().
            sink_->disconnect(this);
            sink_->stop();
            // stop() may be running inside this sink's own stateChanged signal, so deletion waits
            // for the event loop.
            sink_->deleteLater();
            sink_ = nullptr;
        }
        if (source_) {
            source_->deleteLater();
            source_ = nullptr;
        }
    }

private:
    QAudioDevice device_;
    QAudioFormat format_;
    double volume_;
    QAudioSink* sink_ = nullptr;
    QIODevice* source_ = nullptr;
    std::function<void()> finished_;
};

class CameraSheet final : public QDialog {
public:
    CameraSheet(std::function<void(std::optional<QImage>)> captured, QWidget* parent)
        : QDialog(parent), captured_(std::move(captured))
    {
        setWindowTitle(QStringLiteral("Camera"));
        // The sheet deletes itself once closed, by accept() as well as by reject(), so a caller
        // must not keep a plain pointer beyond that.
        setAttribute(Qt::WA_DeleteOnClose);
        auto* column = new QVBoxLayout(this);
        auto* preview = new QVideoWidget(this);
        preview->setMinimumSize(480, 360);
        column->addWidget(preview, 1);
        auto* buttons = new QHBoxLayout;
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        auto* take = new QPushButton(QStringLiteral("Take Photo"), this);
        take->setDefault(true);
        buttons->addWidget(cancel);
        buttons->addStretch(1);
        buttons->addWidget(take);
        column->addLayout(buttons);

        auto* session = new QMediaCaptureSession(this);
        // Without a camera capture_ stays null, Take Photo is disabled below and the sheet can
        // only be cancelled.
        if (!QMediaDevices::videoInputs().isEmpty()) {
            camera_ = new QCamera(QMediaDevices::defaultVideoInput(), this);
            capture_ = new QImageCapture(this);
            session->setCamera(camera_);
            session->setImageCapture(capture_);
            session->setVideoOutput(preview);
            connect(capture_, &QImageCapture::imageCaptured, this, [this](int, const QImage& photo) {
                finish(photo.isNull() ? std::nullopt : std::optional<QImage>(photo));
            });
            connect(capture_, &QImageCapture::errorOccurred, this, [this] { finish(std::nullopt); });
            camera_->start();
        }
        take->setEnabled(capture_ != nullptr);
        connect(take, &QPushButton::clicked, this, [this] {
            // A click is ignored while the camera is still starting or an earlier capture is under
            // way.
            if (capture_ && capture_->isReadyForCapture())
                capture_->capture();
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    ~CameraSheet() override
    {
        if (camera_)
            camera_->stop();
    }

private:
    void finish(std::optional<QImage> photo)
    {
        // A capture can end in a photo or an error, and a second click can begin another; only the
        // first result is passed on. The callback runs before accept(), which closes the sheet.
        if (done_)
            return;
        done_ = true;
        call(captured_, std::move(photo));
        accept();
    }

    std::function<void(std::optional<QImage>)> captured_;
    QCamera* camera_ = nullptr;
    QImageCapture* capture_ = nullptr;
    bool done_ = false;
};

} // namespace

class MediaPlugin : public QObject, public MediaPart {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TessaryMediaPart_iid)
    Q_INTERFACES(tessary::MediaPart)
public:
    std::unique_ptr<MediaPlayback> playback() override { return std::make_unique<Playback>(); }

    std::unique_ptr<MediaPcmOutput> pcmOutput(const QString& id, int sampleRate, int channels, double volume) override
    {
        QAudioDevice device = QMediaDevices::defaultAudioOutput();
        // An empty id means the default output. An id that matches nothing leaves the device null,
        // and the result is nullptr rather than a fallback to the default.
        if (!id.isEmpty()) {
            device = {};
            for (const QAudioDevice& d : QMediaDevices::audioOutputs())
                if (QString::fromUtf8(d.id()) == id)
                    device = d;
        }
        if (device.isNull())
            return nullptr;
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(channels);
        // Samples passed to start() must therefore be 16-bit integers, with the channels
        // interleaved. Whether the device accepts this format is checked in start(), not here.
        format.setSampleFormat(QAudioFormat::Int16);
        return std::make_unique<PcmOutput>(device, format, volume);
    }

    std::vector<MediaAudioDevice> audioOutputs() override { return devicesOf(QMediaDevices::audioOutputs()); }
    std::vector<MediaAudioDevice> audioInputs() override { return devicesOf(QMediaDevices::audioInputs()); }
    std::optional<MediaAudioDevice> defaultAudioOutput() override
    {
        const QAudioDevice d = QMediaDevices::defaultAudioOutput();
        return d.isNull() ? std::nullopt : std::optional(deviceOf(d));
    }
    std::optional<MediaAudioDevice> defaultAudioInput() override
    {
        const QAudioDevice d = QMediaDevices::defaultAudioInput();
        return d.isNull() ? std::nullopt : std::optional(deviceOf(d));
    }

    // The returned pointer is the watch itself: the QMediaDevices object is both sender and
    // context of the two connections, so releasing the last reference ends them. `changed` runs
    // for inputs and outputs alike and is not told which list changed.
    std::shared_ptr<void> watchAudioDevices(std::function<void()> changed) override
    {
        auto devices = std::make_shared<QMediaDevices>();
        connect(devices.get(), &QMediaDevices::audioOutputsChanged, devices.get(), changed);
        connect(devices.get(), &QMediaDevices::audioInputsChanged, devices.get(), changed);
        return devices;
    }

    QDialog* cameraSheet(std::function<void(std::optional<QImage>)> captured, QWidget* parent) override
    {
        // The sheet is returned without being shown; that is left to the caller.
        return new CameraSheet(std::move(captured), parent);
    }
};

} // namespace tessary

#include "MediaPlugin.moc"

// The card scanner's camera: Qt Multimedia's default camera, or what TESSARY_CAMERA names, so a
// computer without a camera scans a still picture: a picture file, read here, or the frames of a
// GStreamer description delivered through an appsink. A source past the pixel budget is refused
// before anything converts it.
#include "CardScanKit/CameraService/CameraSource.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMutex>
#include <QObject>
#include <QVideoFrame>
#include <QVideoSink>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tessary {

namespace {

class QtCameraSource final : public CameraSource {
public:
    void setEvents(Events events) override { events_ = std::move(events); }

    bool configure(QSize preferredSize) override
    {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull())
            return false;
        camera_ = std::make_unique<QCamera>(device);
        QCameraFormat chosen;
        for (const QCameraFormat& format : device.videoFormats()) {
            const QSize size = format.resolution();
            if (qint64(size.width()) * size.height() > maxSourcePixels)
                continue;
            const bool fits = preferredSize.isEmpty() ? true : size == preferredSize;
            if (!fits)
                continue;
            if (chosen.isNull()
                || size.width() * size.height() > chosen.resolution().width() * chosen.resolution().height())
                chosen = format;
        }
        if (!chosen.isNull())
            camera_->setCameraFormat(chosen);
        session_.setCamera(camera_.get());
        session_.setVideoSink(&sink_);
        QObject::connect(
            &sink_, &QVideoSink::videoFrameChanged, &sink_,
            [this](const QVideoFrame& frame) {
                const QSize size = frame.size();
                if (!frame.isValid() || qint64(size.width()) * size.height() > maxSourcePixels) {
                    if (events_.failed && !std::exchange(refused_, true))
                        events_.failed();
                    return;
                }
                if (events_.frame)
                    events_.frame(frame.toImage(), frame.startTime());
            },
            Qt::DirectConnection);
        QObject::connect(camera_.get(), &QCamera::errorOccurred, camera_.get(), [this](QCamera::Error error) {
            if (error != QCamera::NoError && events_.failed)
                events_.failed();
        });
        return true;
    }

    bool start() override
    {
        if (!camera_)
            return false;
        camera_->start();
        return camera_->error() == QCamera::NoError;
    }
    void stop() override
    {
        if (camera_)
            camera_->stop();
    }
    bool running() const override { return camera_ && camera_->isActive(); }

    bool hasTorch() const override { return camera_ && camera_->isTorchModeSupported(QCamera::TorchOn); }
    bool torchOn() const override { return camera_ && camera_->torchMode() == QCamera::TorchOn; }
    bool setTorch(bool on) override
    {
        if (!hasTorch())
            return false;
        camera_->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
        return true;
    }
    bool focus(QPointF point) override
    {
        if (!camera_)
            return false;
        if (camera_->supportedFeatures().testFlag(QCamera::Feature::CustomFocusPoint)
            && camera_->isFocusModeSupported(QCamera::FocusModeAuto)) {
            camera_->setFocusMode(QCamera::FocusModeAuto);
            camera_->setCustomFocusPoint(point);
        }
        if (camera_->isExposureModeSupported(QCamera::ExposureAuto))
            camera_->setExposureMode(QCamera::ExposureAuto);
        return true;
    }
    double zoom() const override { return camera_ ? camera_->zoomFactor() : 1.0; }
    double minimumZoom() const override { return camera_ ? std::max(1.0f, camera_->minimumZoomFactor()) : 1.0; }
    double maximumZoom() const override { return camera_ ? std::max(1.0f, camera_->maximumZoomFactor()) : 1.0; }
    void setZoom(double factor) override
    {
        if (camera_)
            camera_->setZoomFactor(float(factor));
    }

private:
    Events events_;
    bool refused_ = false;
    std::unique_ptr<QCamera> camera_;
    QMediaCaptureSession session_;
    QVideoSink sink_;
};

// A source that is a picture rather than a camera: no torch, no focus to move, no zoom.
class StillSource : public CameraSource {
public:
    bool hasTorch() const override { return false; }
    bool torchOn() const override { return false; }
    bool setTorch(bool) override { return false; }
    bool focus(QPointF) override { return true; }
    double zoom() const override { return 1.0; }
    double minimumZoom() const override { return 1.0; }
    double maximumZoom() const override { return 1.0; }
    void setZoom(double) override { }
};

// A GStreamer description's picture through an appsink: the largest side is held to the capture
// size as it is scaled, so an oversized picture never reaches the scanner whole.
class DescribedSource final : public StillSource {
public:
    explicit DescribedSource(QString description) : description_(std::move(description))
    {
        static std::once_flag once;
        std::call_once(once, [] { gst_init(nullptr, nullptr); });
    }
    ~DescribedSource() override
    {
        stop();
        if (pipeline_)
            gst_object_unref(pipeline_);
    }

    void setEvents(Events events) override
    {
        QMutexLocker lock(&eventsLock_);
        events_ = std::move(events);
    }

    bool configure(QSize preferredSize) override
    {
        const QSize limit = preferredSize.isEmpty() ? QSize(1920, 1920) : preferredSize;
        const QString full =
            description_
            + QStringLiteral(" ! identity name=cardscan_gate ! videoconvert ! videoscale ! "
                             "video/x-raw,format=BGRx,pixel-aspect-ratio=1/1,width=[16,%1],height=[16,%2] ! "
                             "appsink name=cardscan_frames max-buffers=1 drop=true sync=true")
                  .arg(limit.width())
                  .arg(limit.height());
        GError* error = nullptr;
        pipeline_ = gst_parse_launch(full.toUtf8().constData(), &error);
        if (error) {
            g_error_free(error);
            if (pipeline_)
                gst_object_unref(pipeline_);
            pipeline_ = nullptr;
            return false;
        }
        if (!pipeline_)
            return false;
        // The source's size is known when it proposes its caps: one past the budget is refused then,
        // before the converter or a decoder's output frame holds a pixel of it.
        GstElement* gate = gst_bin_get_by_name(GST_BIN(pipeline_), "cardscan_gate");
        if (!gate)
            return false;
        GstPad* gateSink = gst_element_get_static_pad(gate, "sink");
        gst_pad_add_probe(gateSink, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, &DescribedSource::gateCaps, nullptr, nullptr);
        gst_object_unref(gateSink);
        gst_object_unref(gate);
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline_), "cardscan_frames");
        if (!sink)
            return false;
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &DescribedSource::sample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
        gst_object_unref(sink);
        GstBus* bus = gst_element_get_bus(pipeline_);
        gst_bus_set_sync_handler(bus, &DescribedSource::busMessage, this, nullptr);
        gst_object_unref(bus);
        return true;
    }

    bool start() override
    {
        if (!pipeline_)
            return false;
        running_ = gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
        return running_;
    }
    void stop() override
    {
        if (pipeline_ && running_)
            gst_element_set_state(pipeline_, GST_STATE_NULL);
        running_ = false;
    }
    bool running() const override { return running_; }

private:
    // Caps a source proposes whose picture is past the budget are not accepted, so its negotiation fails.
    static GstPadProbeReturn gateCaps(GstPad*, GstPadProbeInfo* info, gpointer)
    {
        GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
        if (GST_QUERY_TYPE(query) != GST_QUERY_ACCEPT_CAPS)
            return GST_PAD_PROBE_OK;
        GstCaps* caps = nullptr;
        gst_query_parse_accept_caps(query, &caps);
        const GstStructure* picture = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
        int width = 0;
        int height = 0;
        if (!picture || !gst_structure_get_int(picture, "width", &width)
            || !gst_structure_get_int(picture, "height", &height))
            return GST_PAD_PROBE_OK;
        if (qint64(width) * height <= maxSourcePixels)
            return GST_PAD_PROBE_OK;
        gst_query_set_accept_caps_result(query, FALSE);
        return GST_PAD_PROBE_HANDLED;
    }

    static GstFlowReturn sample(GstAppSink* sink, gpointer self)
    {
        auto* source = static_cast<DescribedSource*>(self);
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample)
            return GST_FLOW_OK;
        GstVideoInfo info;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstCaps* caps = gst_sample_get_caps(sample);
        GstMapInfo map;
        if (buffer && caps && gst_video_info_from_caps(&info, caps) && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const int width = GST_VIDEO_INFO_WIDTH(&info);
            const int height = GST_VIDEO_INFO_HEIGHT(&info);
            const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
            if (width > 0 && height > 0 && qsizetype(stride) * height <= qsizetype(map.size)) {
                const QImage image = QImage(map.data, width, height, stride, QImage::Format_RGB32).copy();
                const qint64 micro = GST_BUFFER_PTS_IS_VALID(buffer) ? qint64(GST_BUFFER_PTS(buffer) / 1000) : 0;
                source->delivered_ = true;
                QMutexLocker lock(&source->eventsLock_);
                if (source->events_.frame)
                    source->events_.frame(image, micro);
            }
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    static GstBusSyncReply busMessage(GstBus*, GstMessage* message, gpointer self)
    {
        // An error, or a stream that ended before its first picture (a cut file): the camera failed.
        const bool ended =
            GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS && !static_cast<DescribedSource*>(self)->delivered_.load();
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR || ended) {
            auto* source = static_cast<DescribedSource*>(self);
            QMutexLocker lock(&source->eventsLock_);
            if (source->events_.failed)
                source->events_.failed();
        }
        return GST_BUS_DROP; // nobody pops the bus: what is not handled here is let go
    }

    QString description_;
    GstElement* pipeline_ = nullptr;
    std::atomic<bool> running_{false};
    std::atomic<bool> delivered_{false};
    QMutex eventsLock_;
    Events events_;
};

// A picture file held in front of the camera: read once on a thread of the source's own (its size
// from the header first, so a picture past the budget is never decoded), then delivered as the
// camera's frames until the source stops.
class PictureSource final : public StillSource {
public:
    static constexpr qint64 maxFileBytes = 128LL * 1024 * 1024;

    explicit PictureSource(QString path) : path_(std::move(path)) { }
    ~PictureSource() override { stop(); }

    void setEvents(Events events) override
    {
        std::lock_guard lock(lock_);
        events_ = std::move(events);
    }
    bool configure(QSize preferredSize) override
    {
        limit_ = preferredSize.isEmpty() ? QSize(1920, 1920) : preferredSize;
        return true;
    }
    bool start() override
    {
        stop();
        {
            std::lock_guard lock(lock_);
            stopping_ = false;
        }
        running_ = true;
        thread_ = std::thread([this] { run(); });
        return true;
    }
    void stop() override
    {
        {
            std::lock_guard lock(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
        running_ = false;
    }
    bool running() const override { return running_; }

    // The picture at most `limit` on each side, or none when it is unreadable or past the budget.
    static QImage read(const QString& path, QSize limit)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes)
            return {};
        QImageReader reader(&file);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > maxSourcePixels)
            return {};
        // What the decoder allocates for itself is bounded too: a header that understates fails.
        reader.setAllocationLimit(int(maxSourcePixels * 8 / (1024 * 1024)) + 1);
        if (size.width() > limit.width() || size.height() > limit.height())
            reader.setScaledSize(size.scaled(limit, Qt::KeepAspectRatio));
        QImage image;
        if (!reader.read(&image) || image.isNull())
            return {};
        return image.convertToFormat(QImage::Format_RGB32);
    }

private:
    void run()
    {
        const QImage picture = read(path_, limit_);
        std::unique_lock lock(lock_);
        if (picture.isNull()) {
            if (!stopping_ && events_.failed)
                events_.failed();
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        while (!stopping_) {
            const qint64 micro =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
            if (events_.frame)
                events_.frame(picture, micro);
            // A camera's pace: the scanner looks at a frame every few tenths of a second.
            wake_.wait_for(lock, std::chrono::milliseconds(66), [this] { return stopping_; });
        }
    }

    QString path_;
    QSize limit_{1920, 1920};
    std::atomic<bool> running_{false};
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    Events events_;
    std::thread thread_;
};

} // namespace

class CardScanCameraPlugin : public QObject, public CameraSourceFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TessaryCameraSourceFactory_iid)
    Q_INTERFACES(tessary::CameraSourceFactory)

public:
    std::unique_ptr<CameraSource> makeSource(const QString& description) override
    {
        if (description.trimmed().isEmpty())
            return std::make_unique<QtCameraSource>();
        // A regular file is a picture; anything else is a pipeline (a FIFO or a device is no file).
        if (QFileInfo(description).isFile())
            return std::make_unique<PictureSource>(description);
        return std::make_unique<DescribedSource>(description);
    }
};

} // namespace tessary

#include "CameraPlugin.moc"

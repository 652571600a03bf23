/*
 * Keeps a microphone pipeline running between recordings and attaches an encoder pipeline only
 * while one is being made. prepare() starts the capture, record() closes any earlier file and
 * opens the next, finish() completes it, and stop() finishes and then releases the microphone. The
 * capture's streaming thread meets the callers in State: under its lock, onSample passes PCM on
 * while appsrc is set and drops it otherwise. Pipeline changes that may take time run on pool
 * threads, and the coroutines hold their own share of State across each wait.
 */
#include "Tessary/voicemedia/GstDictationCapture.h"

#include "TessaryCore/dictation/QuilletService.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cmath>

namespace tessary {

namespace {

// Both the capture's caps filter and the encoder's appsrc use this format, and onSample's
// arithmetic (2 bytes a sample, 24,000 samples a second) depends on it, so they have to change
// together.
constexpr const char* pcmCaps = "audio/x-raw,format=S16LE,rate=24000,channels=1,layout=interleaved";

void ensureGst()
{
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

// Runs a pipeline state change off the main thread and waits for it to settle.
bool setState(GstElement* pipeline, GstState state)
{
    if (gst_element_set_state(pipeline, state) == GST_STATE_CHANGE_FAILURE)
        return false;
    // Only an outright failure counts. A live source answers NO_PREROLL and a change still pending
    // after 5 seconds answers ASYNC; both pass as started.
    return gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND) != GST_STATE_CHANGE_FAILURE;
}

} // namespace

struct GstDictationCapture::State {
    mutable std::mutex lock;
    GstElement* capture = nullptr; // source → PCM → appsink, runs while warm
    GstElement* encoder = nullptr; // appsrc → AAC → MP4 file, one per recording
    GstElement* appsrc = nullptr;
    Chunks chunks;
    float peak = 0;
    bool writeFailed = false;
    quint64 samplesWritten = 0;

    // An element has to reach NULL before its last reference goes. For the capture this also ends
    // the streaming thread that reaches this object through onSample.
    ~State()
    {
        for (GstElement* pipeline : {capture, encoder}) {
            if (pipeline) {
                gst_element_set_state(pipeline, GST_STATE_NULL);
                gst_object_unref(pipeline);
            }
        }
        if (appsrc)
            gst_object_unref(appsrc);
    }

    static GstFlowReturn onSample(GstAppSink* sink, gpointer data)
    {
        auto* self = static_cast<State*>(data);
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample)
            return GST_FLOW_OK;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            // Held through the push, the handler and the level, so finish() cannot take the appsrc
            // away halfway. The chunk handler therefore runs on GStreamer's streaming thread with
            // the lock held: calling level() or writeFailed() from it would deadlock, and a slow
            // handler holds up the capture.
            std::lock_guard guard(self->lock);
            if (self->appsrc) {
                // The mapped memory is released further down, so the encoder gets its own copy.
                // The push takes over that reference even when it fails, which is why nothing
                // unrefs it here.
                GstBuffer* copy = gst_buffer_new_memdup(map.data, map.size);
                // Time is counted from the samples written to this file, not from the capture's
                // clock, which has been running since prepare(). With 12,000 samples written, a
                // 960-byte buffer holds 480 samples and gets a start of 0.5 s and a duration of 20
                // ms.
                GST_BUFFER_PTS(copy) = gst_util_uint64_scale(self->samplesWritten, GST_SECOND, 24000);
                GST_BUFFER_DURATION(copy) = gst_util_uint64_scale(map.size / 2, GST_SECOND, 24000);
                self->samplesWritten += map.size / 2;
                if (gst_app_src_push_buffer(GST_APP_SRC(self->appsrc), copy) != GST_FLOW_OK)
                    self->writeFailed = true;
                const QByteArray bytes(reinterpret_cast<const char*>(map.data), static_cast<qsizetype>(map.size));
                if (self->chunks)
                    self->chunks(bytes);
                // Each buffer replaces the value instead of raising it, so the level falls again
                // when the voice does.
                self->peak = levelOf(reinterpret_cast<const qint16*>(map.data), static_cast<qsizetype>(map.size / 2));
            }
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }
};

GstDictationCapture::GstDictationCapture(QString source) : state_(std::make_shared<State>()), source_(std::move(source))
{
    // Resolved once, at construction; if the variable is unset too, source_ stays empty and
    // prepare() falls back to autoaudiosrc.
    if (source_.isEmpty())
        source_ = QString::fromUtf8(qgetenv("TESSARY_VOICE_MICROPHONE"));
}

GstDictationCapture::~GstDictationCapture() = default;

float GstDictationCapture::levelOf(const qint16* samples, qsizetype count)
{
    if (count <= 0)
        return 0;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double x = samples[i] / 32768.0;
        sum += x * x;
    }
    // A steady amplitude of 2048 is 0.0625 of full scale and gives 0.5; from 4096 (0.125) upwards
    // the result stays at 1.
    return static_cast<float>(std::min(1.0, 8 * std::sqrt(sum / static_cast<double>(count))));
}

bool GstDictationCapture::hasInput() const
{
    // A configured source need not be a device the monitor would list, so it counts as an input
    // without a look.
    if (!source_.isEmpty())
        return true;
    ensureGst();
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    const bool any = devices != nullptr;
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return any;
}

QCoro::Task<> GstDictationCapture::prepare()
{
    ensureGst();
    const std::shared_ptr<State> state = state_;
    {
        std::lock_guard guard(state->lock);
        if (state->capture)
            co_return;
    }
    const QString description = (source_.isEmpty() ? QStringLiteral("autoaudiosrc") : source_)
                                + QStringLiteral(" ! audioconvert ! audioresample ! %1 ! appsink name=pcm sync=false")
                                      .arg(QLatin1String(pcmCaps));
    QFuture<bool> starting = QtConcurrent::run([state, description] {
        GError* error = nullptr;
        GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
        if (error)
            g_error_free(error);
        if (!pipeline)
            return false;
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "pcm");
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &State::onSample;
        // The callback gets a plain pointer, not a share: State owns the pipeline, and a share
        // held by the pipeline's own sink would keep both alive for good.
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, state.get(), nullptr);
        gst_object_unref(sink);
        if (!setState(pipeline, GST_STATE_PLAYING)) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
            return false;
        }
        // Taken only after the state change has settled, because onSample needs the same lock on
        // the streaming thread.
        std::lock_guard guard(state->lock);
        state->capture = pipeline;
        return true;
    });
    const bool started = co_await std::move(starting);
    if (!started)
        throw QuilletProblem(QuilletAPIProblem::unavailable);
}

QCoro::Task<> GstDictationCapture::record(QString path, Chunks chunks)
{
    const std::shared_ptr<State> state = state_;
    {
        std::lock_guard guard(state->lock);
        if (!state->capture)
            throw QuilletProblem(QuilletAPIProblem::unavailable);
    }
    // Completes a recording still open, so the encoder fields are empty before new ones are
    // stored.
    co_await finish();
    QFuture<bool> opening = QtConcurrent::run([state, path, chunks = std::move(chunks)]() mutable {
        GstElement* pipeline = gst_pipeline_new("quillet-recording");
        GstElement* src = gst_element_factory_make("appsrc", "in");
        GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
        GstElement* encode = gst_element_factory_make("avenc_aac", nullptr);
        GstElement* mux = gst_element_factory_make("mp4mux", nullptr);
        GstElement* file = gst_element_factory_make("filesink", nullptr);
        if (!pipeline || !src || !convert || !encode || !mux || !file) {
            // Until the bin has adopted them, the elements have no common owner and must be
            // released one by one.
            for (GstElement* e : {pipeline, src, convert, encode, mux, file})
                if (e)
                    gst_object_unref(e);
            return false;
        }
        GstCaps* caps = gst_caps_from_string(pcmCaps);
        // The time format matches the timestamps onSample sets. 4 MiB is about 87 seconds of this
        // PCM at 48,000 bytes a second.
        g_object_set(src, "caps", caps, "format", GST_FORMAT_TIME, "is-live", TRUE, "max-bytes", guint64(4 << 20),
                     nullptr);
        gst_caps_unref(caps);
        g_object_set(encode, "bitrate", 64000, nullptr);
        g_object_set(file, "location", path.toUtf8().constData(), nullptr);
        gst_bin_add_many(GST_BIN(pipeline), src, convert, encode, mux, file, nullptr);
        // Not waited for: the file's pipeline settles only once the first samples reach it, which happens
        // after this returns; waiting here held every recording back by the full timeout.
        if (!gst_element_link_many(src, convert, encode, mux, file, nullptr)
            || gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
            return false;
        }
        std::lock_guard guard(state->lock);
        state->encoder = pipeline;
        // The bin owns src, so this extra reference is what keeps the pointer valid for onSample;
        // finish() gives it back.
        state->appsrc = GST_ELEMENT(gst_object_ref(src));
        state->chunks = std::move(chunks);
        state->writeFailed = false;
        state->peak = 0;
        state->samplesWritten = 0;
        return true;
    });
    const bool opened = co_await std::move(opening);
    if (!opened)
        throw std::runtime_error("the recording cannot be made");
}

QCoro::Task<> GstDictationCapture::finish()
{
    const std::shared_ptr<State> state = state_;
    GstElement* encoder = nullptr;
    GstElement* appsrc = nullptr;
    {
        std::lock_guard guard(state->lock);
        // Emptying the fields under the lock means no buffer can follow the end of stream, and a
        // second finish() finds nothing and returns.
        encoder = std::exchange(state->encoder, nullptr);
        appsrc = std::exchange(state->appsrc, nullptr);
        state->chunks = {};
        state->peak = 0;
    }
    if (!encoder)
        co_return;
    // The muxer completes the file once the end of the stream has passed through.
    QFuture<void> completing = QtConcurrent::run([encoder, appsrc] {
        gst_app_src_end_of_stream(GST_APP_SRC(appsrc));
        GstBus* bus = gst_element_get_bus(encoder);
        // Returns null after 5 seconds without either message; the pipeline is torn down in every
        // case, so a stuck encoder cannot block finish() forever.
        GstMessage* done =
            gst_bus_timed_pop_filtered(bus, 5 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (done)
            gst_message_unref(done);
        gst_object_unref(bus);
        gst_element_set_state(encoder, GST_STATE_NULL);
        gst_object_unref(encoder);
        gst_object_unref(appsrc);
    });
    co_await std::move(completing);
}

QCoro::Task<> GstDictationCapture::stop()
{
    co_await finish();
    const std::shared_ptr<State> state = state_;
    GstElement* capture = nullptr;
    {
        std::lock_guard guard(state->lock);
        // Only the pointer is taken under the lock. Going to NULL waits for the streaming thread,
        // which may itself be waiting for this lock in onSample.
        capture = std::exchange(state->capture, nullptr);
    }
    if (!capture)
        co_return;
    QFuture<void> stopping = QtConcurrent::run([capture] {
        gst_element_set_state(capture, GST_STATE_NULL);
        gst_object_unref(capture);
    });
    co_await std::move(stopping);
}

float GstDictationCapture::level() const
{
    std::lock_guard guard(state_->lock);
    return state_->peak;
}

bool GstDictationCapture::writeFailed() const
{
    std::lock_guard guard(state_->lock);
    // An input that goes away ends the capture with an error: the recording cannot go on.
    if (state_->capture && state_->encoder) {
        GstBus* bus = gst_element_get_bus(state_->capture);
        // Popping removes the message from the bus, so the result is stored in the flag, which
        // stays set until the next record() clears it.
        if (GstMessage* error = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS))) {
            state_->writeFailed = true;
            gst_message_unref(error);
        }
        gst_object_unref(bus);
    }
    return state_->writeFailed;
}

} // namespace tessary

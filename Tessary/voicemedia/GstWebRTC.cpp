/*
 * Wraps the webrtcbin and GStreamer calls that a voice peer needs: building pipelines, converting
 * session descriptions to and from text, and turning level messages and statistics into the
 * report's form. Promise callbacks arrive on GStreamer's threads; promise() copies the reply there
 * and posts it through a MainThreadRelay, whose shared state decides at delivery time whether the
 * work still runs. Stopping the relay therefore cuts off replies that are still on their way. The
 * level from levelOf is in the linear form that statisticsReport puts beside webrtcbin's own
 * figures.
 */
#include "Tessary/voicemedia/GstWebRTC.h"

#include <gst/sdp/sdp.h>

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tessary::gstwebrtc {

void ensureInitialized()
{
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

bool hasElements(std::initializer_list<const char*> factories)
{
    ensureInitialized();
    // Finding a factory returns a reference, released at once since only its existence matters. An
    // empty list counts as installed.
    for (const char* name : factories) {
        GstElementFactory* factory = gst_element_factory_find(name);
        if (!factory)
            return false;
        gst_object_unref(factory);
    }
    return true;
}

void restrictLocalAddresses(GstElement* webrtc, const QStringList& addresses)
{
    // With no addresses the agent is left as it is, so ICE gathers as usual and TCP stays as
    // configured.
    if (addresses.isEmpty())
        return;
    GObject* ice = nullptr;
    // Reading the property hands over a reference, which is released at the end.
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (!ice)
        return;
    for (const QString& address : addresses) {
        gboolean added = FALSE;
        g_signal_emit_by_name(ice, "add-local-ip-address", address.toUtf8().constData(), &added);
    }
    g_object_set(ice, "ice-tcp", FALSE, nullptr);
    g_object_unref(ice);
}

QString sdpText(const GstWebRTCSessionDescription* description)
{
    // A missing description gives an empty string, the same as no text, so callers need no null
    // check first.
    if (!description || !description->sdp)
        return {};
    gchar* text = gst_sdp_message_as_text(description->sdp);
    const QString out = QString::fromUtf8(text);
    g_free(text);
    return out;
}

GstWebRTCSessionDescription* parseDescription(GstWebRTCSDPType type, const QString& sdp)
{
    GstSDPMessage* message = nullptr;
    if (gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message) != GST_SDP_OK || !message)
        return nullptr;
    // A text without a single media section is not a usable description.
    if (gst_sdp_message_medias_len(message) == 0) {
        gst_sdp_message_free(message);
        return nullptr;
    }
    // The new description takes over the message, so it is freed here only on the path above that
    // rejects it.
    return gst_webrtc_session_description_new(type, message);
}

GstElement* launch(const QString& description, QString* error)
{
    ensureInitialized();
    GError* failure = nullptr;
    // Without the fatal flag the parser may return a partly built pipeline along with an error;
    // here any error ends in null.
    GstElement* pipeline =
        gst_parse_launch_full(description.toUtf8().constData(), nullptr, GST_PARSE_FLAG_FATAL_ERRORS, &failure);
    if (failure) {
        if (error)
            *error = QString::fromUtf8(failure->message);
        g_error_free(failure);
        if (pipeline)
            gst_object_unref(pipeline);
        return nullptr;
    }
    return pipeline;
}

std::optional<double> levelOf(const GstStructure* message)
{
    if (!message || !gst_structure_has_name(message, "level"))
        return std::nullopt;
    const GValue* rms = gst_structure_get_value(message, "rms");
    if (!rms)
        return std::nullopt;
    // Starts below every real level, so a message without channel values and one reporting digital
    // silence (minus infinity) both end as 0. None is returned only when the message is not a
    // level message or has no "rms" field.
    double loudest = -INFINITY;
    // "rms" is a GValueArray of decibels, one per channel.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (G_VALUE_HOLDS(rms, g_value_array_get_type())) {
        const GValueArray* channels = static_cast<const GValueArray*>(g_value_get_boxed(rms));
        for (guint i = 0; channels && i < channels->n_values; ++i)
            loudest =
                std::max(loudest, g_value_get_double(g_value_array_get_nth(const_cast<GValueArray*>(channels), i)));
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (!std::isfinite(loudest))
        return 0.0;
    // Decibels to amplitude: -20 dB gives 0.1 and -6 dB about 0.5; anything above 0 dB is held at
    // 1.
    return std::clamp(std::pow(10.0, loudest / 20.0), 0.0, 1.0);
}

namespace {

// "bytes-received" → "bytesReceived".
QString camelCase(const char* name)
{
    QString out;
    bool upper = false;
    for (const char* c = name; *c; ++c) {
        if (*c == '-') {
            upper = true;
            continue;
        }
        out.append(upper ? QChar(*c).toUpper() : QChar(*c));
        upper = false;
    }
    return out;
}

const char* typeName(GstWebRTCStatsType type)
{
    switch (type) {
    case GST_WEBRTC_STATS_CODEC: return "codec";
    case GST_WEBRTC_STATS_INBOUND_RTP: return "inbound-rtp";
    case GST_WEBRTC_STATS_OUTBOUND_RTP: return "outbound-rtp";
    case GST_WEBRTC_STATS_REMOTE_INBOUND_RTP: return "remote-inbound-rtp";
    case GST_WEBRTC_STATS_REMOTE_OUTBOUND_RTP: return "remote-outbound-rtp";
    case GST_WEBRTC_STATS_CSRC: return "csrc";
    case GST_WEBRTC_STATS_PEER_CONNECTION: return "peer-connection";
    case GST_WEBRTC_STATS_DATA_CHANNEL: return "data-channel";
    case GST_WEBRTC_STATS_STREAM: return "stream";
    case GST_WEBRTC_STATS_TRANSPORT: return "transport";
    case GST_WEBRTC_STATS_CANDIDATE_PAIR: return "candidate-pair";
    case GST_WEBRTC_STATS_LOCAL_CANDIDATE: return "local-candidate";
    case GST_WEBRTC_STATS_REMOTE_CANDIDATE: return "remote-candidate";
    case GST_WEBRTC_STATS_CERTIFICATE: return "certificate";
    }
    // Reached for a value outside the list above; the statistic is then kept with an empty type.
    return "";
}

std::optional<double> numberOf(const GValue* value)
{
    // Compares the exact type, so strings, enumerations and nested structures give none and the
    // caller leaves those fields out of the report.
    switch (G_VALUE_TYPE(value)) {
    case G_TYPE_DOUBLE: return g_value_get_double(value);
    case G_TYPE_FLOAT: return g_value_get_float(value);
    case G_TYPE_INT: return g_value_get_int(value);
    case G_TYPE_UINT: return g_value_get_uint(value);
    case G_TYPE_INT64: return static_cast<double>(g_value_get_int64(value));
    case G_TYPE_UINT64: return static_cast<double>(g_value_get_uint64(value));
    case G_TYPE_LONG: return static_cast<double>(g_value_get_long(value));
    case G_TYPE_ULONG: return static_cast<double>(g_value_get_ulong(value));
    case G_TYPE_BOOLEAN: return g_value_get_boolean(value) ? 1.0 : 0.0;
    default: return std::nullopt;
    }
}

} // namespace

LiveVoiceStatisticsReport statisticsReport(const GstStructure* stats, std::optional<double> remoteLevel,
                                           double microphoneLevel)
{
    LiveVoiceStatisticsReport report;
    if (stats) {
        const int fields = gst_structure_n_fields(stats);
        report.statistics.reserve(static_cast<size_t>(fields) + 2);
        for (int i = 0; i < fields; ++i) {
            const GValue* entry = gst_structure_get_value(stats, gst_structure_nth_field_name(stats, i));
            // Fields that are not statistics structures, or that carry no type, are passed over
            // without ending the loop.
            if (!entry || !GST_VALUE_HOLDS_STRUCTURE(entry))
                continue;
            const GstStructure* s = gst_value_get_structure(entry);
            GstWebRTCStatsType type;
            if (!gst_structure_get(s, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type, nullptr))
                continue;
            LiveVoiceStatistic statistic{QString::fromLatin1(typeName(type)), {}};
            const int n = gst_structure_n_fields(s);
            statistic.values.reserve(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k) {
                const char* name = gst_structure_nth_field_name(s, k);
                if (auto number = numberOf(gst_structure_get_value(s, name)))
                    statistic.values.emplace_back(camelCase(name), *number);
            }
            if (type == GST_WEBRTC_STATS_INBOUND_RTP && remoteLevel)
                statistic.values.emplace_back(QStringLiteral("audioLevel"), *remoteLevel);
            // Adds a pair entry ahead of the statistic itself: a round trip of 0.045 yields a
            // "candidate-pair" with nominated 1 and currentRoundTripTime 0.045. Without a round
            // trip no pair is made up.
            if (type == GST_WEBRTC_STATS_REMOTE_INBOUND_RTP) {
                if (auto rtt = statistic.value(u"roundTripTime"))
                    report.statistics.push_back(LiveVoiceStatistic{
                        QStringLiteral("candidate-pair"),
                        {{QStringLiteral("nominated"), 1.0}, {QStringLiteral("currentRoundTripTime"), *rtt}}});
            }
            report.statistics.push_back(std::move(statistic));
        }
    }
    // Remote audio heard before its RTP statistics exist still counts.
    const bool inbound = std::any_of(report.statistics.begin(), report.statistics.end(),
                                     [](const LiveVoiceStatistic& s) { return s.type == u"inbound-rtp"; });
    if (!inbound && remoteLevel)
        report.statistics.push_back(
            LiveVoiceStatistic{QStringLiteral("inbound-rtp"), {{QStringLiteral("audioLevel"), *remoteLevel}}});
    // Added even when stats is null, so the report is never empty: with no remote level either,
    // this is its single entry.
    report.statistics.push_back(
        LiveVoiceStatistic{QStringLiteral("media-source"), {{QStringLiteral("audioLevel"), microphoneLevel}}});
    return report;
}

MainThreadRelay::MainThreadRelay(QObject* target) : state_(std::make_shared<State>())
{
    state_->target = target;
}

void MainThreadRelay::post(std::function<void()> work) const
{
    // Held across the check and the posting, so stop() cannot clear the target between the two.
    std::lock_guard lock(state_->mutex);
    if (!state_->target)
        return;
    // Queued even when the caller is already on the target's thread, so work never runs inside
    // post(). The closure holds its own share of the state and can check it after the relay is
    // gone.
    QMetaObject::invokeMethod(
        state_->target,
        [state = state_, work = std::move(work)] {
            {
                std::lock_guard lock(state->mutex);
                if (state->stopped)
                    return;
            }
            // Runs with the lock released, so the work may itself call post() or stop() without
            // deadlocking.
            work();
        },
        Qt::QueuedConnection);
}

void MainThreadRelay::stop() const
{
    std::lock_guard lock(state_->mutex);
    // Work queued earlier sees the flag when its turn comes; clearing the target turns later posts
    // away. Called on the target's thread, this guarantees that no further work starts once it
    // returns; from another thread, work already past its check may still run.
    state_->stopped = true;
    state_->target = nullptr;
}

bool MainThreadRelay::isStopped() const
{
    std::lock_guard lock(state_->mutex);
    return state_->stopped;
}

std::optional<QString> PromiseReply::error() const
{
    if (!replied)
        return QStringLiteral("no reply");
    // A null reply falls through to success, as does one without an "error" field.
    if (reply && gst_structure_has_field(reply, "error")) {
        GError* failure = nullptr;
        // Hands out a copy of the error, so it is freed here once its text has been taken.
        gst_structure_get(reply, "error", G_TYPE_ERROR, &failure, nullptr);
        const QString text = failure ? QString::fromUtf8(failure->message) : QStringLiteral("error");
        if (failure)
            g_error_free(failure);
        return text;
    }
    return std::nullopt;
}

GstPromise* promise(MainThreadRelay relay, std::function<void(const PromiseReply&)> onReply)
{
    struct Pending {
        MainThreadRelay relay;
        std::function<void(const PromiseReply&)> onReply;
    };
    return gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
            auto* pending = static_cast<Pending*>(data);
            // The promise is already settled when this function is called, so the wait returns at
            // once with the outcome.
            const bool replied = gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED;
            const GstStructure* reply = replied ? gst_promise_get_reply(promise) : nullptr;
            // The reply belongs to the promise and may be gone before the target's thread gets to
            // it, hence the copy.
            GstStructure* copy = reply ? gst_structure_copy(reply) : nullptr;
            // The copy travels with the work and is freed after it, or with it when dropped.
            auto owned = std::shared_ptr<GstStructure>(copy, [](GstStructure* s) {
                if (s)
                    gst_structure_free(s);
            });
            pending->relay.post([onReply = pending->onReply, replied, owned] {
                onReply(PromiseReply{replied, owned.get()});
            });
        },
        new Pending{std::move(relay), std::move(onReply)}, [](gpointer data) { delete static_cast<Pending*>(data); });
}

} // namespace tessary::gstwebrtc

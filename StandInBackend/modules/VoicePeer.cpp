/*
 * Plays the far end of a voice call: a GStreamer pipeline answers the client's offer, sends it a
 * 440 Hz tone and decodes and discards the audio it receives. answer() applies the offer, creates
 * an answer and sets it as the local description, each step starting from the reply to the one
 * before; finishAnswer() hands over the SDP once ICE gathering is complete. GStreamer's signals
 * arrive on its own threads, so the handlers post their work through a relay to the peer's thread,
 * where the peer's state is changed. stop() ends all of this by destroying the pipeline.
 */
#include "StandInBackend/modules/VoicePeer.h"

#include "Tessary/voicemedia/GstWebRTC.h"

namespace tessary::standin {

namespace gw = gstwebrtc;

struct VoicePeer::Pipeline {
    // Owns the pipeline's reference; never copied, or a copy's end would stop the call.
    Pipeline(gw::MainThreadRelay relay, GstElement* pipeline)
        : relay(std::move(relay)), pipeline(pipeline), webrtc(gst_bin_get_by_name(GST_BIN(pipeline), "w")),
          tone(gst_bin_get_by_name(GST_BIN(pipeline), "tone"))
    {
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    gw::MainThreadRelay relay;
    GstElement* pipeline = nullptr;
    // gst_bin_get_by_name() returns a new reference, so this and tone are released separately from
    // the pipeline.
    GstElement* webrtc = nullptr;
    GstElement* tone = nullptr;
    // The client's data channel, null until onChannel() stores it with a reference of its own.
    GstWebRTCDataChannel* channel = nullptr;

    ~Pipeline()
    {
        // Stopped before anything is released, so that work still coming from GStreamer's threads
        // does not reach a peer whose pipeline is going away.
        relay.stop();
        if (channel) {
            g_signal_handlers_disconnect_matched(channel, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, nullptr);
            g_object_unref(channel);
        }
        // GStreamer requires an element to be in the NULL state before its last reference goes;
        // this also ends the streaming threads.
        if (pipeline)
            gst_element_set_state(pipeline, GST_STATE_NULL);
        if (tone)
            gst_object_unref(tone);
        if (webrtc)
            gst_object_unref(webrtc);
        if (pipeline)
            gst_object_unref(pipeline);
    }
};

// GStreamer's handlers: they run on its threads and hand their work to the peer's thread.
struct VoicePeerHandlers {
    struct Context {
        gw::MainThreadRelay relay;
        VoicePeer* peer;
        GstElement* pipeline;
    };

    static Context& of(gpointer data) { return *static_cast<Context*>(data); }

    static void onPadAdded(GstElement*, GstPad* pad, gpointer data)
    {
        // webrtcbin also adds sink pads, such as the one for the outgoing tone; only source pads
        // carry the client's media.
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC || of(data).relay.isStopped())
            return;
        GError* error = nullptr;
        // TRUE exposes the unlinked end of the branch as a ghost pad, which is the "sink" pad
        // fetched below.
        GstElement* branch =
            gst_parse_bin_from_description("rtpopusdepay ! opusdec ! fakesink sync=true", TRUE, &error);
        // The parser can report an error and still return a usable bin, so the branch decides
        // whether to go on.
        if (error)
            g_error_free(error);
        if (!branch)
            return;
        // The bin takes over the new branch's floating reference, so there is no unref here.
        gst_bin_add(GST_BIN(of(data).pipeline), branch);
        // An element added to a running pipeline does not follow its state by itself. It is
        // brought up before linking so that it is ready for the first packets.
        gst_element_sync_state_with_parent(branch);
        GstPad* sink = gst_element_get_static_pad(branch, "sink");
        gst_pad_link(pad, sink);
        gst_object_unref(sink);
    }

    static void onGathering(GstElement* webrtc, GParamSpec*, gpointer data)
    {
        GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
        g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
        // The signal fires on each change of state. Only at COMPLETE does the local description
        // hold all the candidates, which lets one answer suffice without sending candidates later.
        if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE) {
            VoicePeer* peer = of(data).peer;
            of(data).relay.post([peer] { peer->finishAnswer(); });
        }
    }

    // The channel the client opened; it arrives already open.
    static void onDataChannel(GstElement*, GstWebRTCDataChannel* channel, gpointer data)
    {
        GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING;
        g_object_get(channel, "ready-state", &state, nullptr);
        gw::connect(channel, "on-message-string", G_CALLBACK(onString), Context(of(data)));
        // Covers a channel that was still connecting when its state was read. If both paths report
        // it open, onChannel() acts on the first.
        gw::connect(channel, "on-open", G_CALLBACK(onOpen), Context(of(data)));
        VoicePeer* peer = of(data).peer;
        const bool open = state == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN;
        // The reference travels with the work and is dropped with it when the peer stopped first.
        const std::shared_ptr<GstWebRTCDataChannel> held(static_cast<GstWebRTCDataChannel*>(g_object_ref(channel)),
                                                         [](GstWebRTCDataChannel* c) { g_object_unref(c); });
        of(data).relay.post([peer, held, open] { peer->onChannel(held.get(), open); });
    }

    static void onOpen(GstWebRTCDataChannel*, gpointer data)
    {
        VoicePeer* peer = of(data).peer;
        // Null because the channel itself is passed on by onDataChannel(); this reports only that
        // it opened.
        of(data).relay.post([peer] { peer->onChannel(nullptr, true); });
    }

    static void onString(GstWebRTCDataChannel*, gchar* text, gpointer data)
    {
        VoicePeer* peer = of(data).peer;
        // Copied now, as the text belongs to the signal's emitter and the posted work runs later.
        const QString message = QString::fromUtf8(text ? text : "");
        of(data).relay.post([peer, message] { peer->onMessage(message); });
    }
};

VoicePeer::VoicePeer(Options options, QObject* parent) : QObject(parent), options_(options)
{
    // Each tick flips the mute, so an interval of 500 ms gives half a second of tone, then half a
    // second of silence. The timer starts when the channel opens.
    connect(&burst_, &QTimer::timeout, this, [this] {
        if (!pipeline_ || !pipeline_->tone)
            return;
        gboolean muted = FALSE;
        g_object_get(pipeline_->tone, "mute", &muted, nullptr);
        g_object_set(pipeline_->tone, "mute", !muted, nullptr);
    });
}

VoicePeer::~VoicePeer()
{
    stop();
}

// Calls onAnswer at most once, with the complete SDP or with an empty string on failure. The call
// can come before this returns, when the offer does not parse or the pipeline does not launch.
void VoicePeer::answer(const QString& offer, std::function<void(QString)> onAnswer)
{
    onAnswer_ = std::move(onAnswer);
    const auto fail = [this] {
        // Taking the callback out before calling it makes any later failure or finishAnswer() do
        // nothing.
        if (auto done = std::exchange(onAnswer_, {}))
            done(QString());
    };
    GstWebRTCSessionDescription* remote = gw::parseDescription(GST_WEBRTC_SDP_TYPE_OFFER, offer);
    if (!remote) {
        fail();
        return;
    }
    QString error;
    // Pipeline looks up the names w and tone, so they must stay. The payload type, 111, is given
    // to both the payloader and the caps, and the two have to agree.
    GstElement* pipeline = gw::launch(
        QStringLiteral(
            "webrtcbin name=w bundle-policy=max-bundle audiotestsrc is-live=true wave=sine freq=440 volume=0.4 ! "
            "volume name=tone ! audioconvert ! audioresample ! opusenc ! rtpopuspay pt=111 ! "
            "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,encoding-params=(string)2 ! "
            "w."),
        &error);
    if (!pipeline) {
        gst_webrtc_session_description_free(remote);
        fail();
        return;
    }
    pipeline_ = std::make_unique<Pipeline>(gw::MainThreadRelay(this), pipeline);
    // A loopback peer: only 127.0.0.1 is gathered.
    gw::restrictLocalAddresses(pipeline_->webrtc, {QStringLiteral("127.0.0.1")});

    const VoicePeerHandlers::Context context{pipeline_->relay, this, pipeline};
    // Connected before the pipeline plays and the offer is applied, so that no early pad, channel
    // or gathering change is missed.
    gw::connect(pipeline_->webrtc, "pad-added", G_CALLBACK(VoicePeerHandlers::onPadAdded), context);
    gw::connect(pipeline_->webrtc, "notify::ice-gathering-state", G_CALLBACK(VoicePeerHandlers::onGathering), context);
    gw::connect(pipeline_->webrtc, "on-data-channel", G_CALLBACK(VoicePeerHandlers::onDataChannel), context);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    // Nothing here reads the bus, so messages are dropped at once instead of piling up in its
    // queue.
    gst_bus_set_sync_handler(
        bus, [](GstBus*, GstMessage*, gpointer) { return GST_BUS_DROP; }, nullptr, nullptr);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);

    GstElement* webrtc = pipeline_->webrtc;
    GstPromise* applied = gw::promise(pipeline_->relay, [this, webrtc, fail](const gw::PromiseReply& reply) {
        if (reply.error()) {
            fail();
            return;
        }
        GstPromise* created = gw::promise(pipeline_->relay, [this, webrtc, fail](const gw::PromiseReply& reply) {
            GstWebRTCSessionDescription* local = nullptr;
            if (!reply.error() && reply.reply)
                gst_structure_get(reply.reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &local, nullptr);
            if (!local) {
                fail();
                return;
            }
            // Gathering may already be complete when this reply arrives, so the state is checked
            // here as well as in onGathering(). Whichever gets there first answers; the other
            // finds onAnswer_ empty.
            GstPromise* set = gw::promise(pipeline_->relay, [this, webrtc](const gw::PromiseReply&) {
                GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
                g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
                if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE)
                    finishAnswer();
            });
            g_signal_emit_by_name(webrtc, "set-local-description", local, set);
            // webrtcbin keeps its own reference for as long as the step runs, so ours can go now.
            gst_promise_unref(set);
            gst_webrtc_session_description_free(local);
        });
        g_signal_emit_by_name(webrtc, "create-answer", nullptr, created);
        gst_promise_unref(created);
    });
    g_signal_emit_by_name(webrtc, "set-remote-description", remote, applied);
    gst_promise_unref(applied);
    gst_webrtc_session_description_free(remote);
}

void VoicePeer::finishAnswer()
{
    if (!pipeline_ || !onAnswer_)
        return;
    GstWebRTCSessionDescription* local = nullptr;
    g_object_get(pipeline_->webrtc, "local-description", &local, nullptr);
    // onAnswer_ is left in place here, so a later call can still deliver the answer.
    if (!local)
        return;
    const QString sdp = gw::sdpText(local);
    gst_webrtc_session_description_free(local);
    std::exchange(onAnswer_, {})(sdp);
}

void VoicePeer::onChannel(void* channel, bool open)
{
    if (!pipeline_)
        return;
    // Only the first channel is kept. The extra reference is needed because the caller's is
    // dropped once the posted work is done.
    if (channel && !pipeline_->channel)
        pipeline_->channel = static_cast<GstWebRTCDataChannel*>(g_object_ref(channel));
    if (!open || channelOpen_)
        return;
    // Set before announcing, since send() discards everything while this is false. It also keeps a
    // second report from announcing or starting the bursts again.
    channelOpen_ = true;
    if (options_.announceSession)
        send(R"({"type":"session.started"})");
    if (options_.toneBurstMs > 0)
        burst_.start(options_.toneBurstMs);
    emit channelOpened();
}

void VoicePeer::onMessage(const QString& text)
{
    received_.append(text);
    emit messageReceived(text);
}

// Messages sent before the channel opens or after stop() are dropped, not queued.
void VoicePeer::send(const QByteArray& json)
{
    if (pipeline_ && pipeline_->channel && channelOpen_)
        gst_webrtc_data_channel_send_string(pipeline_->channel, json.constData());
}

// Can be called repeatedly; the destructor calls it too. An answer still pending is discarded
// without its callback being called.
void VoicePeer::stop()
{
    burst_.stop();
    pipeline_.reset();
    channelOpen_ = false;
    onAnswer_ = {};
}

} // namespace tessary::standin

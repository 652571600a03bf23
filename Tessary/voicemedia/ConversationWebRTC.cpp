/*
 * Runs one voice call over a GStreamer webrtcbin pipeline. start() builds the pipeline, waits
 * until ICE candidates are gathered and returns the local SDP; answer() applies the remote SDP,
 * releases the microphone's initial mute and starts the statistics timer; close() fails whatever
 * still waits and tears the pipeline down. GStreamer calls its handlers on its own threads, so
 * they keep audio levels in a shared block of atomics and post work on the transport itself to the
 * main thread. GstPromise replies and posted events settle the completions that the two coroutines
 * await.
 */
#include "Tessary/voicemedia/ConversationWebRTC.h"

#include "Tessary/voicemedia/GstWebRTC.h"
#include "Tessary/platform/MediaPart.h"
#include "Tessary/platform/VoiceAudioSession.h"
#include "TessaryCore/net/CodedError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInformation>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace tessary {

namespace {

constexpr const char* libraryDomain = "TessaryCore.WebRTC";
// Both level elements use it: 200000000 ns is 0.2 s, so each posts five readings a second. It is
// text because it goes straight into pipeline descriptions.
constexpr const char* levelInterval = "200000000"; // nanoseconds

CodedError libraryError(const QString& message)
{
    return CodedError(QString::fromLatin1(libraryDomain), 1, message);
}

// The data channel's ready state as the diagnostics number it (0 connecting … 3 closed).
std::optional<int> channelStateNumber(GstWebRTCDataChannelState state)
{
    switch (state) {
    case GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING: return 0;
    case GST_WEBRTC_DATA_CHANNEL_STATE_OPEN: return 1;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING: return 2;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED: return 3;
    default: return std::nullopt;
    }
}

} // namespace

// webrtcdsp finds its echo probe by name across the whole process, so each cancelling chain gets a
// name of its own: the first is tessaryechoprobe1, the next tessaryechoprobe2. The probe name
// stays empty when cancellation is off or either element is missing, and microphone() and
// speaker() then both leave the canceller out.
ConversationAudioChains ConversationAudioChains::make(bool echoCancellation)
{
    static std::atomic<int> made{0};
    ConversationAudioChains chains;
    if (echoCancellation && gstwebrtc::hasElements({"webrtcdsp", "webrtcechoprobe"}))
        chains.probe = QStringLiteral("tessaryechoprobe%1").arg(++made);
    return chains;
}

// Both ends of the echo canceller take the same plain format.
constexpr const char* cancellerFormat = "audio/x-raw,format=S16LE,rate=48000,channels=1";

// The optional part starts with "! " and ends in a space, so the text stays valid with or without
// it: an empty canceller gives "audioresample ! level". All three values go into one arg() call,
// which replaces them in a single pass, so a percent sign inside the source is not taken for a
// placeholder.
QString ConversationAudioChains::microphone(const QString& source) const
{
    const QString canceller =
        probe.isEmpty()
            ? QString()
            : QStringLiteral("! %1 ! webrtcdsp probe=%2 echo-cancel=true noise-suppression=true gain-control=true "
                             "extended-filter=true ! audioconvert ")
                  .arg(QLatin1String(cancellerFormat), probe);
    return QStringLiteral("%1 ! audioconvert ! audioresample %2! level name=inputlevel interval=%3")
        .arg(source, canceller, QLatin1String(levelInterval));
}

// Builds two chains in one description: the mixer leading to the sink, and the silent source,
// whose final "speakermix." links it to that mixer by name. onPadAdded looks the mixer up by the
// same name, so the two must change together.
QString ConversationAudioChains::speaker(const QString& sink) const
{
    // A silent live source keeps the speaker (and the probe) running before the call's audio arrives.
    const QString echo = probe.isEmpty()
                             ? QString()
                             : QStringLiteral("! audioconvert ! audioresample ! %1 ! webrtcechoprobe name=%2 ")
                                   .arg(QLatin1String(cancellerFormat), probe);
    return QStringLiteral(
               "audiomixer name=speakermix ! audio/x-raw,rate=48000,channels=1 %1! audioconvert ! audioresample ! %2 "
               "audiotestsrc is-live=true wave=silence ! audio/x-raw,rate=48000,channels=1 ! speakermix.")
        .arg(echo, sink);
}

// What GStreamer's threads may touch: the relay to the main thread, the last audio levels, and
// what the receive branch needs. Shared with every handler, so it outlives the pipeline. The
// owner is only ever used inside work the relay runs on the main thread.
struct ConversationWebRTCShared {
    explicit ConversationWebRTCShared(ConversationWebRTC* owner) : relay(owner), owner(owner) { }

    gstwebrtc::MainThreadRelay relay;
    ConversationWebRTC* owner;
    std::atomic<double> remoteLevel{0};
    std::atomic<double> microphoneLevel{0};
    // Set by the first outputlevel reading and left set. Until then sampleStatistics() passes no
    // remote level at all rather than a level of 0.
    std::atomic<bool> receiving{false}; // remote audio has a level
    // Tested by onPadAdded, so a pad that appears once teardown has begun adds no branch.
    std::atomic<bool> closed{false};
    GstElement* pipeline = nullptr; // valid until closed
    QByteArray receiveDescription;

    // Runs `work` with the owner on the main thread, unless the transport closed first.
    template <typename F>
    void post(F work)
    {
        // The closure copies the owner pointer and takes the work by move, so a queued call holds
        // no reference to this struct.
        relay.post([owner = owner, work = std::move(work)]() mutable { work(*owner); });
    }
};

// Owns one reference to each GStreamer object it points to. Any of them may be null when
// buildPeer() threw halfway, but `shared` must be set right after construction because the
// destructor uses it without a test.
struct ConversationWebRTC::Peer {
    std::shared_ptr<ConversationWebRTCShared> shared;
    GstElement* pipeline = nullptr;
    GstElement* webrtc = nullptr;
    GstElement* track = nullptr; // the microphone's volume: muted while the track is disabled
    GstWebRTCDataChannel* channel = nullptr;

    GstWebRTCDataChannelState channelState() const
    {
        // Starting from CLOSED makes a missing channel read as closed, so callers need no separate
        // null check.
        GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED;
        if (channel)
            g_object_get(channel, "ready-state", &state, nullptr);
        return state;
    }

    void closeChannel()
    {
        if (!channel)
            return;
        g_signal_handlers_disconnect_matched(channel, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, nullptr);
        gst_webrtc_data_channel_close(channel);
        g_object_unref(channel);
        channel = nullptr;
    }

    // The order matters. The closed flag and the relay's stop come first, so callbacks raised
    // during shutdown no longer reach the owner. The pipeline then goes to NULL, which ends its
    // streaming threads, before the last references are dropped; GStreamer elements must not be
    // disposed of in a higher state.
    ~Peer()
    {
        shared->closed = true;
        shared->relay.stop();
        closeChannel();
        if (pipeline)
            gst_element_set_state(pipeline, GST_STATE_NULL);
        if (track)
            gst_object_unref(track);
        if (webrtc)
            gst_object_unref(webrtc);
        if (pipeline)
            gst_object_unref(pipeline);
    }
};

namespace {

using SharedPtr = std::shared_ptr<ConversationWebRTCShared>;

// The handler data must point to a heap-allocated shared_ptr, not to the shared struct itself. The
// result is a reference, so the use count doesn't change; anything that outlives the callback has
// to copy it.
SharedPtr& sharedOf(gpointer data)
{
    return *static_cast<SharedPtr*>(data);
}

} // namespace

// GStreamer's handlers: they run on its threads and hand their work to the main thread.
struct ConversationWebRTCHandlers {
    // A sync handler runs on whichever thread posted the message, often a streaming thread, so it
    // must not block. Levels go into atomics without a trip to the main thread, since only the
    // newest value matters; errors are posted.
    static GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data)
    {
        SharedPtr& shared = sharedOf(data);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ELEMENT:
            if (const auto level = gstwebrtc::levelOf(gst_message_get_structure(message))) {
                // Only the receive branch names its level element outputlevel; a reading from any
                // other level element counts as the microphone's.
                const bool remote = g_str_equal(GST_OBJECT_NAME(GST_MESSAGE_SRC(message)), "outputlevel");
                (remote ? shared->remoteLevel : shared->microphoneLevel) = *level;
                if (remote)
                    shared->receiving = true;
            }
            break;
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            // The text is copied because the GError is freed below, before the posted work runs.
            const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("error");
            if (error)
                g_error_free(error);
            shared->post([text](ConversationWebRTC& self) { self.onPipelineError(text); });
            break;
        }
        default: break;
        }
        // Nothing reads the bus queue: every message is handled here.
        return GST_BUS_DROP;
    }

    // Called when webrtcbin exposes a pad for received audio. It builds a decoding branch and
    // links it from the far end back: branch to mixer first, then the incoming pad to the branch.
    // Sink pads are webrtcbin's inputs, so they are ignored.
    static void onPadAdded(GstElement*, GstPad* pad, gpointer data)
    {
        SharedPtr& shared = sharedOf(data);
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC || shared->closed)
            return;
        GError* error = nullptr;
        // TRUE turns the unlinked ends of the description into ghost pads named "sink" and "src",
        // the names looked up below.
        GstElement* branch = gst_parse_bin_from_description(shared->receiveDescription.constData(), TRUE, &error);
        if (error)
            g_error_free(error);
        if (!branch)
            return;
        // The bin takes ownership of the branch, so only the pads and the mixer are unreferenced
        // here.
        gst_bin_add(GST_BIN(shared->pipeline), branch);
        // The call's audio joins the speaker chain's mixer, where the echo probe hears it.
        if (GstElement* mix = gst_bin_get_by_name(GST_BIN(shared->pipeline), "speakermix")) {
            GstPad* out = gst_element_get_static_pad(branch, "src");
            // The mixer creates an input pad per request, so a second received track would be
            // mixed in rather than replace the first. The mixer keeps the pad after this reference
            // is dropped.
            GstPad* in = gst_element_request_pad_simple(mix, "sink_%u");
            if (out && in)
                gst_pad_link(out, in);
            if (in)
                gst_object_unref(in);
            if (out)
                gst_object_unref(out);
            gst_object_unref(mix);
        }
        // A new element starts in the NULL state. The branch must catch up with the pipeline
        // before the incoming pad is linked, or the first packets would meet an inactive pad and
        // be refused.
        gst_element_sync_state_with_parent(branch);
        GstPad* sink = gst_element_get_static_pad(branch, "sink");
        gst_pad_link(pad, sink);
        gst_object_unref(sink);
        shared->post([](ConversationWebRTC& self) { self.applyOutputDevice(); });
    }

    static void onNegotiationNeeded(GstElement*, gpointer data)
    {
        sharedOf(data)->post([](ConversationWebRTC& self) { self.createOffer(); });
    }

    static void onGatheringState(GstElement* webrtc, GParamSpec*, gpointer data)
    {
        GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
        g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
        if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE)
            sharedOf(data)->post([](ConversationWebRTC& self) { self.finishGathering(nullptr); });
    }

    // The state is captured at the time of the signal, so a short failure is still judged on the
    // main thread even if ICE has moved on by then. emitDiagnostic() reads the live state instead.
    static void onIceState(GstElement* webrtc, GParamSpec*, gpointer data)
    {
        GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
        g_object_get(webrtc, "ice-connection-state", &state, nullptr);
        sharedOf(data)->post([state](ConversationWebRTC& self) { self.onIceConnectionState(static_cast<int>(state)); });
    }

    // Serves on-open directly and ready-state changes through onChannelState, so one opening can
    // be reported twice.
    static void onChannelChanged(GstWebRTCDataChannel*, gpointer data)
    {
        sharedOf(data)->post(
            [](ConversationWebRTC& self) { self.emitDiagnostic(VoiceDiagnosticEvent::Name::transport_changed); });
    }

    static void onChannelState(GstWebRTCDataChannel* channel, GParamSpec*, gpointer data)
    {
        onChannelChanged(channel, data);
    }

    static void onChannelString(GstWebRTCDataChannel*, gchar* text, gpointer data)
    {
        // The text belongs to the signal emission, so it is copied before posting. Null becomes an
        // empty array, which onMessage() drops because it is not a JSON object.
        const QByteArray bytes(text ? text : "");
        sharedOf(data)->post([bytes](ConversationWebRTC& self) { self.onMessage(bytes); });
    }

    static void onChannelData(GstWebRTCDataChannel*, GBytes* data, gpointer user)
    {
        gsize size = 0;
        // With null data the size stays 0 and the copy is empty, which onMessage() ignores.
        const auto* bytes = static_cast<const char*>(data ? g_bytes_get_data(data, &size) : nullptr);
        const QByteArray copy(bytes, static_cast<qsizetype>(size));
        sharedOf(user)->post([copy](ConversationWebRTC& self) { self.onMessage(copy); });
    }
};

ConversationWebRTC::ConversationWebRTC(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)),
      audio_(options_.audio ? options_.audio : &VoiceAudioSession::shared())
{
    gatheringTimer_.setSingleShot(true);
    connect(&gatheringTimer_, &QTimer::timeout, this,
            [this] { finishGathering(std::make_exception_ptr(URLError::make(URLError::timedOut))); });
    // Qt's default coarse timers may drift by 5 percent of the interval; a precise one keeps the
    // samples evenly spaced.
    meter_.setTimerType(Qt::PreciseTimer);
    connect(&meter_, &QTimer::timeout, this, &ConversationWebRTC::sampleStatistics);
}

ConversationWebRTC::~ConversationWebRTC()
{
    close();
}

// The echo canceller's elements are not required here: without them
// ConversationAudioChains::make() builds a plain chain and the call still works.
bool ConversationWebRTC::isAvailable()
{
    return gstwebrtc::hasElements(
        {"webrtcbin", "nicesrc", "opusenc", "opusdec", "rtpopuspay", "rtpopusdepay", "level"});
}

// Without the option's own check, at least one listed audio input counts as permission; a missing
// MediaPart counts as refusal.
QCoro::Task<bool> ConversationWebRTC::requestMicrophonePermission()
{
    if (options_.microphonePermission)
        co_return options_.microphonePermission();
    MediaPart* media = MediaPart::shared();
    co_return media && !media->audioInputs().empty();
}

// Returns the SDP offer with its candidates included. If a step throws once the audio session is
// active, the session stays active until close() runs.
QCoro::Task<QString> ConversationWebRTC::start()
{
    if (closed_)
        throw URLError::make(URLError::cancelled);
    configureAudioSession();
    // The handler runs inside this call and may call close(), which is why closed_ is tested again
    // before anything is built.
    deliver(QStringLiteral("audio.ready"));
    if (closed_)
        throw URLError::make(URLError::cancelled);
    audio_->playRingback();
    buildPeer();
    if (options_.watchNetwork)
        watchNetworkPath();
    // finishGathering() ignores calls while there is no completion, so it is created before the
    // pipeline starts to play. The local copy shares its state with the member and is the one
    // awaited.
    gathering_.emplace();
    const Completion<QString> gathering = *gathering_;
    if (gst_element_set_state(peer_->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        throw URLError::make(URLError::cannotConnectToHost);
    // Bounds the wait: if neither success nor an error arrives in time, the timer fails the
    // completion with timedOut.
    gatheringTimer_.start(options_.gatheringTimeout);
    co_return co_await gathering;
}

void ConversationWebRTC::configureAudioSession()
{
    audio_->activate();
    audioActive_ = true;
    // Connected after activate(), so the call at the end reports the first route and this lambda
    // the later ones. The handle is kept for close().
    routeWatch_ = connect(audio_, &VoiceAudioSession::routeChanged, this, [this] {
        applyOutputDevice();
        emitAudioChanged(QStringLiteral("active"));
    });
    emitAudioChanged(QStringLiteral("active"));
}

void ConversationWebRTC::emitAudioChanged(const QString& state)
{
    if (!audioActive_ || !onDiagnostic)
        return;
    onDiagnostic(VoiceDiagnosticEvent{VoiceDiagnosticEvent::Name::audio_changed,
                                      0,
                                      0,
                                      VoiceDiagnosticEvent::Stage::permission,
                                      {},
                                      std::nullopt,
                                      std::nullopt,
                                      audio_->currentRoute().label(),
                                      state,
                                      std::nullopt});
}

// From the moment peer_ holds the pipeline, a throw needs no cleanup here: ~Peer copes with
// half-built state when close() resets it.
void ConversationWebRTC::buildPeer()
{
    // No STUN or TURN server: host candidates only.
    const ConversationAudioChains chains = ConversationAudioChains::make(options_.echoCancellation);
    // The volume element starts muted, so nothing from the microphone is sent before answer()
    // applies the user's choice. The payloader's pt=111 and the payload in the caps must agree,
    // because webrtcbin builds the offer's audio section from those caps.
    const QString description =
        QStringLiteral(
            "webrtcbin name=w bundle-policy=max-bundle %1 "
            "! volume name=track mute=true ! audioconvert ! opusenc ! rtpopuspay pt=111 ! "
            "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,encoding-params=(string)2 ! "
            "w. %2")
            .arg(chains.microphone(options_.microphone), chains.speaker(options_.speaker));
    QString error;
    GstElement* pipeline = gstwebrtc::launch(description, &error);
    if (!pipeline)
        throw CodedError(QString::fromLatin1(libraryDomain), URLError::cannotConnectToHost, error);

    auto shared = std::make_shared<ConversationWebRTCShared>(this);
    shared->pipeline = pipeline;
    // Written before any handler is connected and only read afterwards, so GStreamer's threads
    // need no lock for it.
    shared->receiveDescription =
        QStringLiteral(
            "rtpopusdepay ! opusdec ! audioconvert ! level name=outputlevel interval=%1 ! audioconvert ! audioresample")
            .arg(QLatin1String(levelInterval))
            .toUtf8();
    peer_ = std::make_unique<Peer>();
    peer_->shared = shared;
    peer_->pipeline = pipeline;
    peer_->webrtc = gst_bin_get_by_name(GST_BIN(pipeline), "w");
    peer_->track = gst_bin_get_by_name(GST_BIN(pipeline), "track");
    if (!peer_->webrtc || !peer_->track)
        throw URLError::make(URLError::cannotConnectToHost);
    gstwebrtc::restrictLocalAddresses(peer_->webrtc, options_.localAddresses);

    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    // The bus owns this heap copy of the shared_ptr and deletes it through the destroy callback
    // once the handler is removed or the bus goes away.
    gst_bus_set_sync_handler(bus, ConversationWebRTCHandlers::onBusMessage, new SharedPtr(shared),
                             [](gpointer data) { delete static_cast<SharedPtr*>(data); });
    gst_object_unref(bus);

    // All of webrtcbin's signals are connected while the pipeline is still stopped, so none of its
    // early notifications is missed.
    gstwebrtc::connect(peer_->webrtc, "pad-added", G_CALLBACK(ConversationWebRTCHandlers::onPadAdded), shared);
    gstwebrtc::connect(peer_->webrtc, "on-negotiation-needed",
                       G_CALLBACK(ConversationWebRTCHandlers::onNegotiationNeeded), shared);
    gstwebrtc::connect(peer_->webrtc, "notify::ice-gathering-state",
                       G_CALLBACK(ConversationWebRTCHandlers::onGatheringState), shared);
    gstwebrtc::connect(peer_->webrtc, "notify::ice-connection-state",
                       G_CALLBACK(ConversationWebRTCHandlers::onIceState), shared);

    // The channel must exist before the offer, or the offer has no application section.
    if (gst_element_set_state(pipeline, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE)
        throw URLError::make(URLError::cannotConnectToHost);
    // webrtcbin makes no channel in the NULL state, hence the step to READY above. The returned
    // reference belongs to Peer, which releases it in closeChannel().
    g_signal_emit_by_name(peer_->webrtc, "create-data-channel", "oai-events", nullptr, &peer_->channel);
    if (!peer_->channel)
        throw URLError::make(URLError::cannotConnectToHost);
    gstwebrtc::connect(peer_->channel, "on-open", G_CALLBACK(ConversationWebRTCHandlers::onChannelChanged), shared);
    gstwebrtc::connect(peer_->channel, "notify::ready-state", G_CALLBACK(ConversationWebRTCHandlers::onChannelState),
                       shared);
    gstwebrtc::connect(peer_->channel, "on-message-string", G_CALLBACK(ConversationWebRTCHandlers::onChannelString),
                       shared);
    gstwebrtc::connect(peer_->channel, "on-message-data", G_CALLBACK(ConversationWebRTCHandlers::onChannelData),
                       shared);
}

// Negotiation can be signalled more than once; offerRequested_ is set on the first pass and allows
// a single offer. The steps are create-offer, then set-local-description, which starts gathering,
// then finishGathering().
void ConversationWebRTC::createOffer()
{
    if (!peer_ || offerRequested_)
        return;
    offerRequested_ = true;
    GstPromise* created = gstwebrtc::promise(peer_->shared->relay, [this](const gstwebrtc::PromiseReply& reply) {
        // The transport may have closed while the promise was outstanding, so peer_ is tested in
        // each reply.
        if (!peer_)
            return;
        if (const auto error = reply.error()) {
            finishGathering(std::make_exception_ptr(libraryError(*error)));
            return;
        }
        GstWebRTCSessionDescription* offer = nullptr;
        if (reply.reply)
            gst_structure_get(reply.reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
        if (!offer) {
            finishGathering(std::make_exception_ptr(URLError::make(URLError::cannotConnectToHost)));
            return;
        }
        GstPromise* applied = gstwebrtc::promise(peer_->shared->relay, [this](const gstwebrtc::PromiseReply& reply) {
            if (!peer_)
                return;
            if (const auto error = reply.error()) {
                finishGathering(std::make_exception_ptr(libraryError(*error)));
                return;
            }
            // Gathering may already be complete when this reply arrives. If the notification got
            // there first, finishGathering() finds the completion done and returns.
            GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
            g_object_get(peer_->webrtc, "ice-gathering-state", &state, nullptr);
            if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE)
                finishGathering(nullptr);
        });
        g_signal_emit_by_name(peer_->webrtc, "set-local-description", offer, applied);
        // webrtcbin holds its own reference to the promise until it replies, so ours is dropped
        // right after the signal. The offer, a copy taken from the reply, is freed here as well.
        gst_promise_unref(applied);
        gst_webrtc_session_description_free(offer);
    });
    g_signal_emit_by_name(peer_->webrtc, "create-offer", nullptr, created);
    gst_promise_unref(created);
}

// Success, timeout, errors and close() all end here, and the first outcome wins; later calls only
// stop the timer. A null error means success.
void ConversationWebRTC::finishGathering(std::exception_ptr error)
{
    gatheringTimer_.stop();
    if (!gathering_ || gathering_->isDone())
        return;
    const Completion<QString> gathering = *gathering_;
    if (error) {
        gathering.fail(error);
        return;
    }
    // Read back from webrtcbin instead of reusing the offer, because the local description now
    // also holds the gathered candidates. With none to read, the wait fails as cancelled.
    GstWebRTCSessionDescription* local = nullptr;
    if (peer_)
        g_object_get(peer_->webrtc, "local-description", &local, nullptr);
    if (!local) {
        gathering.fail(std::make_exception_ptr(URLError::make(URLError::cancelled)));
        return;
    }
    const QString sdp = gstwebrtc::sdpText(local);
    gst_webrtc_session_description_free(local);
    gathering.resolve(sdp);
}

QCoro::Task<> ConversationWebRTC::answer(QString sdp)
{
    // Comes before the checks, so the ringback also ends when the answer turns out to be unusable.
    audio_->stopRingback();
    if (!peer_)
        throw URLError::make(URLError::cancelled);
    GstWebRTCSessionDescription* description = gstwebrtc::parseDescription(GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
    if (!description)
        throw libraryError(QStringLiteral("The answer is not a session description."));
    // After the await this pointer is only compared, never followed, since the peer may be gone by
    // then. The reply captures the completion rather than this object for the same reason.
    Peer* const peer = peer_.get();
    applyingAnswer_.emplace();
    const Completion<bool> applying = *applyingAnswer_;
    GstPromise* applied = gstwebrtc::promise(peer->shared->relay, [applying](const gstwebrtc::PromiseReply& reply) {
        if (const auto error = reply.error())
            applying.fail(std::make_exception_ptr(libraryError(*error)));
        else
            applying.resolve(true);
    });
    g_signal_emit_by_name(peer->webrtc, "set-remote-description", description, applied);
    gst_promise_unref(applied);
    gst_webrtc_session_description_free(description);
    co_await applying;
    // Closed or replaced while the answer was applied.
    if (closed_ || peer_.get() != peer)
        throw URLError::make(URLError::cancelled);
    // Uses the latest muted_, so a setMuted() call made before or during the await takes effect
    // here.
    g_object_set(peer_->track, "mute", muted_ ? TRUE : FALSE, nullptr);
    samples_ = 0;
    meter_.start(options_.statisticsInterval);
}

// The choice is stored even without a peer, for answer() to apply. With one, the local volume is
// muted first, so silence doesn't depend on the channel.
void ConversationWebRTC::setMuted(bool muted)
{
    muted_ = muted;
    if (!peer_)
        return;
    g_object_set(peer_->track, "mute", muted ? TRUE : FALSE, nullptr);
    // The provider is told only while the channel is open; a mute before that stays local.
    if (peer_->channelState() != GST_WEBRTC_DATA_CHANNEL_STATE_OPEN)
        return;
    const QJsonObject message{{QStringLiteral("type"), muted ? QStringLiteral("session.input_audio.mute")
                                                             : QStringLiteral("session.input_audio.unmute")}};
    gst_webrtc_data_channel_send_string(peer_->channel,
                                        QJsonDocument(message).toJson(QJsonDocument::Compact).constData());
}

// An input is accepted only if its uid is still among the available ports; other kinds go straight
// to the session. Before the session is active, and after close(), this throws cancelled.
void ConversationWebRTC::selectAudioOutput(const LiveVoiceAudioOutput& output)
{
    if (!audioActive_)
        throw URLError::make(URLError::cancelled);
    if (output.kind() == LiveVoiceAudioOutput::Kind::input) {
        const auto ports = audio_->availablePorts();
        const bool known =
            std::any_of(ports.begin(), ports.end(), [&](const auto& p) { return p.uid == output.uid(); });
        if (!known)
            throw URLError::make(URLError::resourceUnavailable);
    }
    // The session announces the new route; the sink follows it there.
    audio_->select(output);
}

void ConversationWebRTC::applyOutputDevice()
{
    if (!peer_)
        return;
    // An empty name is passed on as null, which leaves the choice of device to the sink.
    const QByteArray device = audio_->outputDevice().toUtf8();
    // Every audio sink that can be pointed at a device follows the session's choice.
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(peer_->pipeline));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        // A class such as "Sink/Audio" passes both searches. The property lookup then skips sinks
        // without a device property, on which g_object_set would only log a warning.
        const char* klass = gst_element_class_get_metadata(GST_ELEMENT_GET_CLASS(element), GST_ELEMENT_METADATA_KLASS);
        if (klass && strstr(klass, "Sink") && strstr(klass, "Audio")
            && g_object_class_find_property(G_OBJECT_GET_CLASS(element), "device"))
            g_object_set(element, "device", device.isEmpty() ? nullptr : device.constData(), nullptr);
        // Drops the reference to this element but keeps the value's type, ready for the next
        // round.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
}

// A disconnect is reported as an error just like a failure, without waiting for ICE to recover.
// The event goes last because its handler may release this object.
void ConversationWebRTC::onIceConnectionState(int state)
{
    emitDiagnostic(VoiceDiagnosticEvent::Name::transport_changed);
    if (state == GST_WEBRTC_ICE_CONNECTION_STATE_FAILED || state == GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED)
        deliver(QStringLiteral("error"));
}

// Only the type is passed on: {"type":"a.b","x":1} delivers "a.b". Invalid JSON, a non-object or a
// type that isn't a string is dropped silently.
void ConversationWebRTC::onMessage(const QByteArray& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject())
        return;
    const QJsonValue type = document.object().value(QStringLiteral("type"));
    if (type.isString())
        deliver(type.toString());
}

void ConversationWebRTC::onPipelineError(const QString& message)
{
    // Before the call is up a broken pipeline fails the step that waits; later the ICE state
    // tells the controller.
    const auto failure = std::make_exception_ptr(libraryError(message));
    if (applyingAnswer_)
        applyingAnswer_->fail(failure);
    finishGathering(failure);
}

void ConversationWebRTC::sampleStatistics()
{
    if (!peer_)
        return;
    // Decided when the request is made, with the count before the increment, so the first sample
    // after answer() is number 0 and late replies don't shift the numbering.
    const bool snapshot = LiveVoiceStatisticsSample::isSnapshot(samples_++);
    // The reply keeps its own copy, so the levels stay readable however long the statistics take.
    // They are read when the reply arrives, not when it is requested.
    const auto shared = peer_->shared;
    GstPromise* stats =
        gstwebrtc::promise(shared->relay, [this, snapshot, shared](const gstwebrtc::PromiseReply& reply) {
            if (!peer_)
                return;
            const auto report = gstwebrtc::statisticsReport(
                reply.reply, shared->receiving ? std::optional<double>(shared->remoteLevel) : std::nullopt,
                shared->microphoneLevel);
            const auto sample = LiveVoiceStatisticsSample::sample(report, snapshot);
            deliver(sample.speaking ? QStringLiteral("voice.speaking") : QStringLiteral("voice.listening"));
            // peer_ is tested again because the handler called by deliver() may have closed the
            // transport.
            if (snapshot && peer_)
                emitDiagnostic(VoiceDiagnosticEvent::Name::media_sample, sample.metrics);
        });
    g_signal_emit_by_name(peer_->webrtc, "get-stats", nullptr, stats);
    gst_promise_unref(stats);
}

void ConversationWebRTC::emitDiagnostic(VoiceDiagnosticEvent::Name name, std::map<QString, double> metrics)
{
    if (!peer_ || !onDiagnostic)
        return;
    GstWebRTCICEConnectionState ice = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    g_object_get(peer_->webrtc, "ice-connection-state", &ice, nullptr);
    // Stays empty when there is no channel or its state has no number, so "no channel" and
    // "closed" remain distinct in the diagnostics.
    std::optional<QString> channel;
    if (peer_->channel)
        if (const auto number = channelStateNumber(peer_->channelState()))
            channel = channelStateLabel(*number);
    onDiagnostic(VoiceDiagnosticEvent{name, 0, 0, VoiceDiagnosticEvent::Stage::permission, std::move(metrics),
                                      iceStateLabel(static_cast<int>(ice)), channel, std::nullopt, std::nullopt,
                                      networkPath_});
}

// Calls a copy of the handler, because close() clears onEvent and would otherwise destroy the
// function while it runs.
void ConversationWebRTC::deliver(const QString& event)
{
    // The handler may close and release this transport; nothing here runs after it.
    if (auto handler = onEvent)
        handler(event);
}

void ConversationWebRTC::watchNetworkPath()
{
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation* info = QNetworkInformation::instance();
    // Being disconnected outranks the medium, so Wi-Fi without a connection is "offline".
    // Ethernet, like any medium not named here, becomes "other". The direct call at the end sets
    // the first label without waiting for a change.
    const auto update = [this, info] {
        QString label = QStringLiteral("other");
        if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
            label = QStringLiteral("offline");
        else if (info->transportMedium() == QNetworkInformation::TransportMedium::WiFi)
            label = QStringLiteral("wifi");
        else if (info->transportMedium() == QNetworkInformation::TransportMedium::Cellular)
            label = QStringLiteral("cellular");
        networkPath_ = label;
        emitDiagnostic(VoiceDiagnosticEvent::Name::transport_changed);
    };
    networkWatch_.append(connect(info, &QNetworkInformation::reachabilityChanged, this, update));
    networkWatch_.append(connect(info, &QNetworkInformation::transportMediumChanged, this, update));
    update();
}

bool ConversationWebRTC::channelOpen() const
{
    return peer_ && peer_->channelState() == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN;
}

// closed_ is set first, so a handler that calls close() again returns at once. The "inactive"
// report goes out while audioActive_ and onDiagnostic are still set; then both handlers are
// cleared and the pending waits fail as cancelled. The pipeline is destroyed before the audio
// session is deactivated, so no element is still using a device at that point.
void ConversationWebRTC::close()
{
    if (closed_)
        return;
    closed_ = true;
    audio_->stopRingback();
    meter_.stop();
    for (const auto& connection : std::as_const(networkWatch_))
        disconnect(connection);
    networkWatch_.clear();
    disconnect(routeWatch_);
    emitAudioChanged(QStringLiteral("inactive"));
    onDiagnostic = nullptr;
    onEvent = nullptr;
    if (peer_)
        g_object_set(peer_->track, "mute", TRUE, nullptr);
    finishGathering(std::make_exception_ptr(URLError::make(URLError::cancelled)));
    if (applyingAnswer_)
        applyingAnswer_->fail(std::make_exception_ptr(URLError::make(URLError::cancelled)));
    peer_.reset();
    if (audioActive_) {
        audio_->deactivate();
        audioActive_ = false;
    }
}

} // namespace tessary

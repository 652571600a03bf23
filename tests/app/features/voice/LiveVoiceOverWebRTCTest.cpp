#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/VoiceModule.h"
#include "Tessary/api/LiveVoiceAPI.h"
#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "Tessary/voicemedia/ConversationWebRTC.h"
#include "Tessary/platform/VoiceAudioSession.h"
#include "TessaryCore/net/CodedError.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/app/features/voice/LiveVoiceFakes.h"

#include <QJsonArray>

namespace tessary::test {
namespace {

using State = ConversationLiveVoice::State;

// Microphone and speaker without a sound server; ICE on loopback, where the stand-in answers.
ConversationWebRTCOptions quietOptions(VoiceAudioSession* audio)
{
    ConversationWebRTCOptions options;
    options.microphone = QStringLiteral("audiotestsrc is-live=true wave=sine freq=300 volume=0.2");
    // With sync=true the sink consumes audio at the pace of the clock, as a real speaker would,
    // instead of as fast as it arrives.
    options.speaker = QStringLiteral("fakesink sync=true");
    options.localAddresses = {QStringLiteral("127.0.0.1")};
    options.microphonePermission = [] { return true; };
    // Only a pointer is handed over, so the session has to outlive each transport made with these
    // options.
    options.audio = audio;
    options.watchNetwork = false;
    return options;
}

// Passes everything to the real transport and keeps the order of what it delivers.
class RecordingTransport : public LiveVoiceTransport {
public:
    explicit RecordingTransport(std::shared_ptr<ConversationWebRTC> inner) : inner(std::move(inner)) { }

    QCoro::Task<bool> requestMicrophonePermission() override { return inner->requestMicrophonePermission(); }
    QCoro::Task<QString> start() override
    {
        // Has to come before the inner start, which already reports "audio.ready" while it runs;
        // hooked up later, that first event would be lost.
        forward();
        return inner->start();
    }
    QCoro::Task<> answer(QString sdp) override { return inner->answer(std::move(sdp)); }
    void setMuted(bool muted) override { inner->setMuted(muted); }
    void selectAudioOutput(const LiveVoiceAudioOutput& output) override { inner->selectAudioOutput(output); }
    void close() override
    {
        // Set before the inner close, so that an event sent during closing is marked as late too.
        closed = true;
        inner->close();
    }

    void forward()
    {
        // Looks up the outer `onEvent` at each delivery, so the controller may set or clear it at
        // any time. The event is recorded even when nobody listens, which is how deliveries after
        // close are noticed.
        inner->onEvent = [this](const QString& name) {
            events.append(closed ? QStringLiteral("after-close:") + name : name);
            if (onEvent)
                onEvent(name);
        };
        inner->onDiagnostic = [this](VoiceDiagnosticEvent e) {
            if (onDiagnostic)
                onDiagnostic(std::move(e));
        };
    }

    std::shared_ptr<ConversationWebRTC> inner;
    QStringList events;
    bool closed = false;
};

// Passes every request to the real client and counts those still running, so that a test ends
// only after its last request came back.
class CountingClient : public LiveVoiceClient {
public:
    explicit CountingClient(LiveVoiceClient& inner) : inner_(inner) { }

    QCoro::Task<LiveVoiceAnswer> createSession(QUuid id, QString sessionID, QString sdp, QString token) override
    {
        // Lives in the coroutine's frame, so the count falls when the request ends, whether it
        // returns or throws.
        const Running running(running_);
        auto pending = inner_.createSession(id, std::move(sessionID), std::move(sdp), std::move(token));
        co_return co_await std::move(pending);
    }
    QCoro::Task<std::unique_ptr<LiveVoiceEventStream>> events(QUuid id, QString token,
                                                              CancellationToken cancel) override
    {
        const Running running(running_);
        auto pending = inner_.events(id, std::move(token), std::move(cancel));
        co_return co_await std::move(pending);
    }
    QCoro::Task<> close(QUuid id, QString token) override
    {
        const Running running(running_);
        auto pending = inner_.close(id, std::move(token));
        co_await std::move(pending);
    }
    QCoro::Task<> uploadDiagnostics(QUuid id, std::vector<VoiceDiagnosticEvent> events, QString token) override
    {
        const Running running(running_);
        auto pending = inner_.uploadDiagnostics(id, std::move(events), std::move(token));
        co_await std::move(pending);
    }

    int running() const { return running_; }

private:
    // Refers to the client's counter, so the client must not go away before its last request has
    // finished; `TearDown` waits for that.
    struct Running {
        explicit Running(int& count) : count(count) { ++count; }
        ~Running() { --count; }
        int& count;
    };

    LiveVoiceClient& inner_;
    int running_ = 0;
};

// Builds one controller per test on top of the signed-in backend. The tests are skipped where
// GStreamer's WebRTC elements are not installed.
class LiveVoiceOverWebRTC : public APIClientFixture {
protected:
    void SetUp() override
    {
        if (!ConversationWebRTC::isAvailable())
            GTEST_SKIP() << "GStreamer's WebRTC elements are not installed";
        APIClientFixture::SetUp();
        api = std::make_unique<LiveVoiceAPI>(*client);
        counting = std::make_unique<CountingClient>(*api);
        token = server->accounts().signIn(QStringLiteral("+15550142"));
        // Short bursts let a test see the assistant start and stop speaking without a long wait.
        module().peerOptions.toneBurstMs = 400;
        ConversationLiveVoice::Dependencies deps;
        deps.client = counting.get();
        // Called by the controller when it needs a transport. The fixture keeps a reference, so a
        // test can still read the recorded events after the call has let go of it.
        deps.makeTransport = [this] {
            transport =
                std::make_shared<RecordingTransport>(std::make_shared<ConversationWebRTC>(quietOptions(&audio)));
            return transport;
        };
        voice = std::make_unique<ConversationLiveVoice>(std::move(deps));
    }

    // A call still under way ends, and the requests of the last one come back, before the client
    // and the backend go away.
    void TearDown() override
    {
        // GoogleTest calls `TearDown` even when `SetUp` skipped the test, and then there is no
        // controller.
        if (voice) {
            voice->end(true);
            EXPECT_TRUE(processEventsUntil([&] { return counting->running() == 0; }))
                << counting->running() << " requests still running";
            settle(); // the ended call's waits resume from the event loop
        }
        APIClientFixture::TearDown();
    }

    standin::VoiceModule& module() { return server->module<standin::VoiceModule>(); }

    // Starts a call and waits until it is live, or until it failed. Setting a call up (certificate,
    // gathering, signalling, ICE, DTLS) takes seconds under the sanitizers on a busy machine; the
    // controller itself gives up after its 20-second limit.
    bool startAndGoLive()
    {
        // Relies on `start()` leaving the idle state before it returns; otherwise the loop below
        // would take the first look for a failed call.
        voice->start(token, QStringLiteral("voice-session"), nullptr);
        // Longer than the controller's own limit, so a call that cannot be set up normally ends
        // with the controller's notice, which the tests print, and not with this deadline.
        QDeadlineTimer deadline(25000);
        while (voice->state() != State::live) {
            if (voice->state() == State::idle || deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // Members are destroyed in reverse order: the controller goes first, then the clients it
    // calls, and the audio session that the transports point to goes last.
    SilentVoiceAudioSession audio;
    std::unique_ptr<LiveVoiceAPI> api;
    std::unique_ptr<CountingClient> counting;
    QString token;
    std::shared_ptr<RecordingTransport> transport;
    std::unique_ptr<ConversationLiveVoice> voice;
};

TEST_F(LiveVoiceOverWebRTC, ACallGoesLiveHearsTheToneMutesAndCloses)
{
    ASSERT_TRUE(startAndGoLive()) << transport->events.join(",").toStdString() << " "
                                  << voice->notice().value_or(QString()).toStdString();
    ASSERT_EQ(module().sessions().size(), 1u);
    const auto& session = *module().sessions().front();
    // A call has two ids: the client's own, under which diagnostics are kept, and the backend's
    // session id, which `callID()` returns.
    EXPECT_EQ(session.clientID, voice->call()->diagnostics->id());
    EXPECT_EQ(voice->callID(), session.id);
    EXPECT_TRUE(session.offer.contains(QStringLiteral("m=application")));
    EXPECT_TRUE(session.offer.contains(QStringLiteral("a=candidate"))); // complete, not trickled
    // No server-reflexive candidates: only local addresses are offered.
    EXPECT_FALSE(session.offer.contains(QStringLiteral("srflx")));
    EXPECT_EQ(transport->events.value(0), "audio.ready");

    // The tone comes in bursts: the assistant is heard, then not.
    ASSERT_TRUE(processEventsUntil([&] { return voice->speaking(); }));
    ASSERT_TRUE(processEventsUntil([&] { return !voice->speaking(); }));
    const qsizetype started = transport->events.indexOf(QStringLiteral("session.started"));
    const qsizetype firstSpeaking = transport->events.indexOf(QStringLiteral("voice.speaking"));
    // `indexOf` gives -1 for a missing event and 0 is taken by "audio.ready", so a value above 0
    // shows that the event came, and came later. The order of the two is left open.
    EXPECT_GT(started, 0);
    EXPECT_GT(firstSpeaking, 0);

    voice->toggleMute();
    // Looks for the exact JSON text at the peer, so a different key order or spacing in the
    // message would fail here too.
    ASSERT_TRUE(processEventsUntil(
        [&] { return session.peer->received().contains(QStringLiteral(R"({"type":"session.input_audio.mute"})")); }));

    // What the assistant shares arrives on the voice event stream.
    ASSERT_TRUE(processEventsUntil([&] { return module().openStreamCount(session.id) == 1; }));
    module().share(session.id, QJsonArray{QJsonObject{{"type", "link"}, {"url", "https://example.com/x"}}});
    ASSERT_TRUE(processEventsUntil([&] { return voice->sharedItems().size() == 1; }));

    voice->end(false);
    // The lines below check `closed` and the state without waiting, so a finalized call must
    // already have closed its session at the backend.
    ASSERT_TRUE(processEventsUntil([&] { return voice->finalizedCallVersion() == 1; }));
    EXPECT_TRUE(session.closed);
    EXPECT_EQ(voice->state(), State::idle);
    const qsizetype delivered = transport->events.size();
    // Longer than one 400 ms burst, so a transport that kept listening would have time to report
    // another change. The size check catches anything delivered in this window, the "after-close:"
    // filter also what came between close and here.
    QDeadlineTimer quiet(600);
    while (!quiet.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(transport->events.size(), delivered);
    EXPECT_TRUE(transport->events.filter(QStringLiteral("after-close:")).isEmpty());
    // Diagnostics went out under the client's own call id.
    ASSERT_FALSE(module().diagnostics().isEmpty());
    EXPECT_EQ(module().diagnostics().first().first, session.clientID);
}

// A hang-up from the far side is a normal end, so no notice is left. The client still closes the
// session, and that request may arrive after the state is idle, hence the second wait.
TEST_F(LiveVoiceOverWebRTC, TheProviderEndingTheCallEndsItHere)
{
    ASSERT_TRUE(startAndGoLive()) << voice->notice().value_or(QString()).toStdString();
    module().hangUp(*voice->callID());
    ASSERT_TRUE(processEventsUntil([&] { return voice->state() == State::idle; }));
    EXPECT_EQ(voice->notice(), std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return module().sessions().front()->closed; }));
}

TEST_F(LiveVoiceOverWebRTC, CloseDuringGatheringFailsTheOffer)
{
    ConversationWebRTC webrtc(quietOptions(&audio));
    QStringList events;
    webrtc.onEvent = [&events](const QString& name) { events.append(name); };
    // The task runs up to its first wait right here, so gathering has begun and "audio.ready" is
    // out before `close()` is called.
    auto offer = webrtc.start();
    webrtc.close();
    webrtc.close(); // idempotent
    try {
        runTask(std::move(offer));
        ADD_FAILURE() << "the offer was produced after close";
    } catch (const std::exception& error) {
        // The waiting offer must fail as cancelled, not hang or end as a timeout.
        EXPECT_TRUE(URLError::is(error, URLError::cancelled)) << error.what();
    }
    // Closing twice adds no event of its own, and it releases the audio session.
    EXPECT_EQ(events, QStringList{"audio.ready"});
    EXPECT_FALSE(audio.isActive());
}

TEST_F(LiveVoiceOverWebRTC, GatheringThatDoesNotFinishInTimeFails)
{
    ConversationWebRTCOptions options = quietOptions(&audio);
    // A limit of zero runs out before gathering can finish, so the timeout is tested without
    // waiting for it.
    options.gatheringTimeout = std::chrono::milliseconds(0);
    ConversationWebRTC webrtc(options);
    try {
        runTask(webrtc.start());
        ADD_FAILURE() << "an offer came before the limit";
    } catch (const std::exception& error) {
        EXPECT_TRUE(URLError::is(error, URLError::timedOut)) << error.what();
    }
}

TEST_F(LiveVoiceOverWebRTC, ACompleteOfferAndARefusedAnswer)
{
    ConversationWebRTC webrtc(quietOptions(&audio));
    const QString offer = runTask(webrtc.start());
    EXPECT_TRUE(offer.contains(QStringLiteral("m=audio")));
    EXPECT_TRUE(offer.contains(QStringLiteral("OPUS/48000/2")));
    EXPECT_TRUE(offer.contains(QStringLiteral("a=candidate")));
    // Text that cannot be parsed is refused with an error but leaves the object usable: muting and
    // closing still work below.
    EXPECT_THROW(runTask(webrtc.answer(QStringLiteral("not a session description"))), CodedError);
    webrtc.setMuted(true); // the channel is not open: only the local track changes
    EXPECT_FALSE(webrtc.channelOpen());
    webrtc.close();
    // After close there is no route to change, and the caller learns this by an exception rather
    // than by silence.
    EXPECT_THROW(webrtc.selectAudioOutput(LiveVoiceAudioOutput::speaker()), CodedError);
}

} // namespace
} // namespace tessary::test

#include "Tessary/voicemedia/GstWebRTC.h"

namespace tessary::test {
namespace {

// Builds a statistics structure by hand in the shape webrtcbin delivers: one nested structure per
// entry, keyed by its id and marked with its type.
TEST(GstWebRTCStatistics, ReadsWebrtcbinsNamesAndAddsTheLevels)
{
    gstwebrtc::ensureInitialized();
    GstStructure* stats = gst_structure_new_empty("application/x-webrtc-stats");
    // Takes over `s`: setting a structure as a field stores a copy, so the original has to be
    // freed here.
    const auto add = [stats](const char* id, GstStructure* s) {
        gst_structure_set(stats, id, GST_TYPE_STRUCTURE, s, nullptr);
        gst_structure_free(s);
    };
    // The values travel as variadic arguments, so each must have exactly the width its GType
    // names; a plain 640 would be passed as an int and read as 64 bits.
    add("in", gst_structure_new("in", "type", GST_TYPE_WEBRTC_STATS_TYPE, GST_WEBRTC_STATS_INBOUND_RTP,
                                "bytes-received", G_TYPE_UINT64, G_GUINT64_CONSTANT(640), "jitter", G_TYPE_DOUBLE,
                                0.004, "kind", G_TYPE_STRING, "audio", nullptr));
    add("rin", gst_structure_new("rin", "type", GST_TYPE_WEBRTC_STATS_TYPE, GST_WEBRTC_STATS_REMOTE_INBOUND_RTP,
                                 "round-trip-time", G_TYPE_DOUBLE, 0.012, nullptr));

    const auto sample = LiveVoiceStatisticsSample::sample(gstwebrtc::statisticsReport(stats, 0.3, 0.1), true);
    EXPECT_TRUE(sample.speaking);
    // Compares the whole map, so an extra metric fails as well. Both entries are merged under new
    // names, for example "round-trip-time" as "rtt_seconds", and the text field "kind" yields no
    // metric.
    EXPECT_EQ(sample.metrics, (std::map<QString, double>{{"bytes_received", 640},
                                                         {"jitter_seconds", 0.004},
                                                         {"output_level", 0.3},
                                                         {"input_level", 0.1},
                                                         {"rtt_seconds", 0.012}}));
    // Nothing received yet: no level, so no speaking.
    EXPECT_FALSE(
        LiveVoiceStatisticsSample::sample(gstwebrtc::statisticsReport(stats, std::nullopt, 0.1), false).speaking);
    // Remote audio before its statistics still counts.
    EXPECT_TRUE(LiveVoiceStatisticsSample::sample(gstwebrtc::statisticsReport(nullptr, 0.5, 0), false).speaking);
    // The reports above only read the structure; it still belongs to the test.
    gst_structure_free(stats);
}

} // namespace
} // namespace tessary::test

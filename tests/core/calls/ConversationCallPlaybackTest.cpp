/*
 * Drives ConversationCallPlayback without real audio: a Rig hands it fake recordings and stands in
 * for the other users of the sound device. A test prepares a call, reports the fake as ready, then
 * plays, pauses, seeks or stops and checks both the player's state and what the fake was told.
 * Starting to play is asynchronous, so settle() has to run before the result can be read. Gates
 * hold that start open at two points, which lets a test change its mind halfway through.
 */
#include "TessaryCore/calls/ConversationCallPlayback.h"
#include "TessaryCore/conversation/store/CancellableWake.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace tessary::test {
namespace {

// A recording that does only what the test tells it.
class FakeMedia : public CallRecordingMedia {
public:
    Status status() const override { return state; }
    void play(float rate) override { plays.push_back(rate); }
    void pause() override { ++pauses; }
    void setRate(float rate) override { rates.push_back(rate); }
    void seek(double seconds) override { seeks.push_back(seconds); }
    std::optional<double> duration() const override { return length; }

    // The state is stored before the signal goes out, so a slot that asks status() already sees
    // the new value.
    void report(Status next)
    {
        state = next;
        emit statusChanged();
    }

    Status state = Status::unknown;
    // Empty until a test sets it, which leaves the player with the length given by the call.
    std::optional<double> length;
    std::vector<float> plays;
    std::vector<float> rates;
    std::vector<double> seeks;
    int pauses = 0;
};

// Something a test lets finish when it chooses.
class Gate {
public:
    // Suspends the caller until open() fires the wake. The tests reach wait() first and open the
    // gate afterwards.
    QCoro::Task<> wait()
    {
        const CancellableWake wake = wake_;
        co_await CancellableWake(wake);
    }
    void open() { wake_.fire(); }

private:
    CancellableWake wake_;
};

// One pass may resume a coroutine that posts further work, so several passes are made. The number
// is fixed so that a held gate can't hang the test.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// The id also names the file, so c1 and c2 get different addresses. The 60 seconds serve as the
// length until a recording reports its own.
PhoneCallDetail callWithRecording(const QString& id = QStringLiteral("c1"), std::optional<double> duration = 60)
{
    PhoneCallDetail call;
    call.callID = id;
    call.status = QStringLiteral("completed");
    call.recordingURL = QStringLiteral("https://cdn.example.com/") + id + QStringLiteral(".mp3");
    call.durationSeconds = duration;
    return call;
}

// A player on fake recordings, with the other audio users played by the test.
struct Rig {
    // The factory keeps a plain view of each fake and gives ownership to the player. The callbacks
    // capture this, so a Rig must stay where it was built.
    Rig()
        : playback(
            [this](const QUrl& url) {
                auto media = std::make_unique<FakeMedia>();
                urls.push_back(url);
                medias.push_back(media.get());
                return media;
            },
            neighbours())
    {
    }

    ConversationCallPlayback::Neighbours neighbours()
    {
        ConversationCallPlayback::Neighbours n;
        n.liveVoiceState = [this] { return liveVoice; };
        n.cancelHelperDictation = [this] { ++helperCancels; };
        n.stopKeyboardDictation = [this]() -> QCoro::Task<> {
            ++keyboardStops;
            if (holdKeyboard)
                co_await keyboard.wait();
        };
        // activationSucceeds is read after the gate opens, through the closure, so the closure has
        // to outlive the suspended coroutine.
        n.activateAudio = [this]() -> QCoro::Task<bool> {
            if (holdActivation)
                co_await activation.wait();
            co_return activationSucceeds;
        };
        return n;
    }

    // The newest recording. At least one must have been prepared, and it must still exist, because
    // the pointer is dereferenced unchecked.
    FakeMedia& media() { return *medias.back(); }
    // A recording loaded and ready.
    void ready(const PhoneCallDetail& call = callWithRecording())
    {
        playback.prepare(call, QStringLiteral("tok"));
        media().report(CallRecordingMedia::Status::ready);
    }

    LiveVoice::State liveVoice = LiveVoice::State::idle;
    int helperCancels = 0;
    int keyboardStops = 0;
    bool holdKeyboard = false;
    Gate keyboard;
    bool holdActivation = false;
    bool activationSucceeds = true;
    Gate activation;
    std::vector<QUrl> urls;
    // QPointer turns null when the player deletes a recording, which lets a test see that it is
    // gone.
    std::vector<QPointer<FakeMedia>> medias;
    // Declared last, so it is built after the fields its callbacks use and destroyed before them.
    ConversationCallPlayback playback;
};

class PlaybackTest : public ::testing::Test, public Rig { };

TEST_F(PlaybackTest, PlayStartsOnlyWhenNoLaterDecisionOrRecordingTookOver)
{
    using Step = std::function<void(Rig&)>;
    struct Case {
        const char* what;
        bool holdKeyboard;
        bool holdActivation;
        bool activationSucceeds;
        Step beforeKeyboard; // while keyboard dictation is still stopping
        Step beforeActivation; // while the audio is being readied
        bool plays;
        bool failed;
    };
    const Step nothing = [](Rig&) {};
    // A pause or stop during either wait cancels the start. When activation fails, a pause still
    // leaves the failure showing, while a stop clears it.
    const std::vector<Case> cases{
        {"plain play", false, false, true, nothing, nothing, true, false},
        {"paused while dictation stops", true, false, true, [](Rig& t) { t.playback.pause(); }, nothing, false, false},
        {"paused while the audio readies", false, true, true, nothing, [](Rig& t) { t.playback.pause(); }, false,
         false},
        {"stopped while the audio readies", false, true, true, nothing, [](Rig& t) { t.playback.stop(true); }, false,
         false},
        {"another call prepared meanwhile", true, false, true,
         [](Rig& t) { t.playback.prepare(callWithRecording("c2"), QStringLiteral("tok")); }, nothing, false, false},
        {"live voice starts meanwhile", true, false, true, [](Rig& t) { t.liveVoice = LiveVoice::State::connecting; },
         nothing, false, false},
        {"the audio can't be had", false, true, false, nothing, nothing, false, true},
        {"the audio can't be had, paused meanwhile", false, true, false, nothing, [](Rig& t) { t.playback.pause(); },
         false, true},
        {"the audio can't be had, stopped meanwhile", false, true, false, nothing, [](Rig& t) { t.playback.stop(); },
         false, false},
    };
    for (const Case& c : cases) {
        Rig t;
        t.holdKeyboard = c.holdKeyboard;
        t.holdActivation = c.holdActivation;
        t.activationSucceeds = c.activationSucceeds;
        t.ready();
        // Taken before the steps run, because preparing c2 adds a second recording and this one
        // may be deleted. That is why the check below tests the pointer first.
        const QPointer<FakeMedia> first = t.medias.front();
        t.playback.play();
        EXPECT_EQ(t.helperCancels, 1) << c.what;
        EXPECT_FALSE(t.playback.playing()) << c.what; // never before the audio is ours
        settle();
        c.beforeKeyboard(t);
        t.keyboard.open();
        settle();
        c.beforeActivation(t);
        t.activation.open();
        settle();
        EXPECT_EQ(first && !first->plays.empty(), c.plays) << c.what;
        EXPECT_EQ(t.playback.playing(), c.plays) << c.what;
        EXPECT_EQ(t.playback.failed(), c.failed) << c.what;
        settle();
    }
}

TEST_F(PlaybackTest, PlayRefusesWithoutARecordingAfterAFailureOrDuringLiveVoice)
{
    // With nothing prepared, play() gives up before it disturbs dictation.
    playback.play();
    EXPECT_EQ(helperCancels, 0);

    ready();
    media().report(CallRecordingMedia::Status::failed);
    EXPECT_TRUE(playback.failed());
    playback.play();
    settle();
    EXPECT_TRUE(media().plays.empty());
    // The same call for the same session keeps the failure; only a stop clears it.
    playback.prepare(callWithRecording(), QStringLiteral("tok"));
    EXPECT_TRUE(playback.failed());
    EXPECT_EQ(medias.size(), 1u);
    playback.stop(true);
    EXPECT_FALSE(playback.failed());
    EXPECT_FALSE(playback.callID());

    for (const auto state : {LiveVoice::State::permission, LiveVoice::State::finishingPrevious,
                             LiveVoice::State::connecting, LiveVoice::State::live, LiveVoice::State::ending}) {
        ready();
        liveVoice = state;
        // Compared as a difference, since the recording may have been paused before. A refusal
        // during live voice still sends it one pause.
        const int pauses = media().pauses;
        playback.play();
        settle();
        EXPECT_TRUE(media().plays.empty()) << int(state);
        EXPECT_EQ(media().pauses, pauses + 1) << int(state);
        liveVoice = LiveVoice::State::idle;
        playback.stop();
    }
}

TEST_F(PlaybackTest, PreparingReplacesOnlyAnotherCallOrSession)
{
    ready();
    playback.play();
    settle();
    ASSERT_TRUE(playback.playing());
    playback.prepare(callWithRecording(), QStringLiteral("tok"));
    EXPECT_TRUE(playback.playing());
    EXPECT_EQ(medias.size(), 1u);

    // No usable address: whatever is loaded stays.
    PhoneCallDetail plain = callWithRecording("c9");
    plain.recordingURL = QStringLiteral("http://cdn.example.com/c9.mp3");
    playback.prepare(plain, QStringLiteral("tok"));
    EXPECT_TRUE(playback.playing());
    EXPECT_EQ(playback.callID(), QStringLiteral("c1"));

    // A new session token reloads even the same call. The new fake has no length yet, so the
    // duration is the call's 60 again.
    playback.prepare(callWithRecording(), QStringLiteral("tok-2"));
    EXPECT_EQ(medias.size(), 2u);
    EXPECT_FALSE(playback.playing());
    EXPECT_TRUE(playback.loading());
    EXPECT_EQ(playback.duration(), 60);
    EXPECT_EQ(urls.back(), QUrl(QStringLiteral("https://cdn.example.com/c1.mp3")));
}

TEST_F(PlaybackTest, SeeksStayWithinTheRecordingAndPlayingFromTheEndStartsOver)
{
    struct Case {
        double duration;
        double target;
        double expected;
    };
    // Targets are clamped to 0 and the duration, but infinity and NaN go to 0 rather than to the
    // nearer end.
    const std::vector<Case> cases{
        {60, -5, 0},
        {60, 10000, 60},
        {60, 42.5, 42.5},
        {0, 10, 0},
        {60, std::numeric_limits<double>::infinity(), 0},
        {60, std::nan(""), 0},
    };
    for (const Case& c : cases) {
        Rig t;
        t.ready(callWithRecording("c1", c.duration));
        t.playback.seek(c.target);
        EXPECT_EQ(t.playback.position(), c.expected) << c.duration << " " << c.target;
    }

    ready();
    // 0.05 seconds before the end counts as finished, so playing starts over from 0. At 59.8, with
    // 0.2 seconds left, it resumes where it was.
    playback.seek(59.95);
    playback.play();
    settle();
    ASSERT_EQ(media().plays.size(), 1u);
    EXPECT_EQ(playback.position(), 0);
    EXPECT_EQ(media().seeks.back(), 0);
    playback.pause();
    playback.seek(59.8);
    playback.play();
    settle();
    EXPECT_EQ(playback.position(), 59.8);
}

TEST_F(PlaybackTest, SpeedAppliesAtOnceWhilePlayingAndIsKeptForTheNextRecording)
{
    playback.setSpeed(1.5f);
    ready();
    playback.play();
    settle();
    EXPECT_EQ(media().plays, std::vector<float>{1.5f});
    playback.setSpeed(2.0f);
    EXPECT_EQ(media().rates, std::vector<float>{2.0f});
    playback.pause();
    // While paused the recording isn't told, so rates stays at one entry. The player keeps 1.25
    // for later, even through a stop.
    playback.setSpeed(1.25f);
    EXPECT_EQ(media().rates.size(), 1u);
    playback.stop();
    EXPECT_EQ(playback.speed(), 1.25f);
}

TEST_F(PlaybackTest, TheRecordingsOwnReportsMoveThePlayer)
{
    ready();
    playback.play();
    settle();
    // Once the recording knows its length, 61.5 takes the place of the call's 60.
    media().length = 61.5;
    emit media().positionTick(12.25);
    EXPECT_EQ(playback.position(), 12.25);
    EXPECT_EQ(playback.duration(), 61.5);
    emit media().positionTick(-3);
    EXPECT_EQ(playback.position(), 0);

    emit media().ended();
    EXPECT_FALSE(playback.playing());
    playback.play();
    settle();
    ASSERT_TRUE(playback.playing());
    emit media().outputLost();
    EXPECT_FALSE(playback.playing());

    // Once replaced, an old recording's reports change nothing.
    FakeMedia* old = &media();
    playback.prepare(callWithRecording("c2"), QStringLiteral("tok"));
    emit old->positionTick(30);
    old->report(CallRecordingMedia::Status::failed);
    EXPECT_EQ(playback.position(), 0);
    EXPECT_FALSE(playback.failed());
    EXPECT_EQ(playback.callID(), QStringLiteral("c2"));
    // No event loop is running here to carry out deferred deletes, so they are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(medias.front().isNull()); // the replaced one is gone
}

} // namespace
} // namespace tessary::test

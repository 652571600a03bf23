/*
 * Checks how the dictation recorder claims the microphone, records and gives it back. The first
 * test records a generated tone through the GStreamer capture into a real file; the second uses a
 * scripted capture to place a stop at awkward moments. In both, requestPermission() comes before
 * start(), and stop() gives up the microphone at once while the capture winds down in the
 * background. settled() is what to await before looking at the file or at the capture's steps.
 */
#include "Tessary/voicemedia/GstDictationCapture.h"
#include "Tessary/features/dictation/NativeDictationRecorder.h"
#include "TessaryCore/dictation/DictationClient.h"
#include "tests/support/RunTask.h"
#include "tests/support/Wait.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// A capture whose steps take a turn of the event loop and are written down.
class StepCapture : public QuilletAudioCapture {
public:
    // The step is noted before the wait, so the list shows the order in which steps began. The 20
    // ms pause gives a test time to call stop() while a start is still under way.
    QCoro::Task<> prepare() override
    {
        steps << QStringLiteral("prepare");
        auto turn = QCoro::sleepFor(std::chrono::milliseconds(20));
        co_await std::move(turn);
        if (failPrepare)
            throw std::runtime_error("no input");
    }
    QCoro::Task<> record(QString, Chunks) override
    {
        steps << QStringLiteral("record");
        auto turn = QCoro::sleepFor(std::chrono::milliseconds(20));
        co_await std::move(turn);
    }
    QCoro::Task<> finish() override { co_return; }
    QCoro::Task<> stop() override
    {
        steps << QStringLiteral("stop");
        co_return;
    }
    float level() const override { return 0.1f; }
    bool writeFailed() const override { return false; }
    bool hasInput() const override
    {
        // Counted so that a test can prove the input was not even asked for. The counter is
        // mutable because hasInput() is const.
        ++asked;
        return input;
    }

    QStringList steps;
    bool failPrepare = false;
    bool input = true;
    mutable int asked = 0;
};

TEST(NativeDictationRecorderTest, RecordsAnAacTakeFromTheInjectedSourceAndHoldsTheMicrophoneMeanwhile)
{
    QTemporaryDir dir;
    int helperCancels = 0;
    int keyboardStops = 0;
    // The tone source replaces a real microphone, so the test needs no audio hardware. The two
    // callbacks count how often the recorder silences other users of the input, which must be once
    // per permission request.
    NativeDictationRecorder recorder({std::make_shared<GstDictationCapture>(
                                          QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 volume=0.3")),
                                      [&] { ++helperCancels; },
                                      [&]() -> QCoro::Task<> {
                                          ++keyboardStops;
                                          co_return;
                                      }});
    EXPECT_EQ(recorder.meter().seconds, 0);
    EXPECT_EQ(recorder.meter().power, -60);
    EXPECT_TRUE(runTask(recorder.requestPermission()));
    EXPECT_EQ(helperCancels, 1);
    EXPECT_EQ(keyboardStops, 1);
    EXPECT_TRUE(NativeDictationRecorder::isMicrophoneInUse()) << "other audio users wait";

    const QString path = dir.filePath(QStringLiteral("take.m4a"));
    runTask(recorder.start(path));
    // Waits for both values to leave their idle state, 0 seconds and a power of -60, which shows
    // that audio is really arriving.
    ASSERT_TRUE(waitUntil([&] { return recorder.meter().seconds >= 0.4 && recorder.meter().power > -60; }));
    recorder.stop();
    EXPECT_FALSE(recorder.ownsMicrophone());
    EXPECT_FALSE(NativeDictationRecorder::isMicrophoneInUse());
    // The microphone is already free at this point, but the file may still be being written; its
    // size means nothing before this returns.
    runTask(recorder.settled());
    EXPECT_GT(QFileInfo(path).size(), 1000);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An MPEG-4 file opens with a four-byte box size followed by the box type, so bytes 4 to 7 are
    // compared.
    EXPECT_EQ(file.read(8).mid(4), "ftyp") << "an MPEG-4 file";
}

TEST(NativeDictationRecorderTest, AStopWinsOverAStartOrAPermissionStillUnderWay)
{
    auto capture = std::make_shared<StepCapture>();
    bool keyboardStopped = false;
    // Letting go of the keyboard takes 30 ms, which leaves requestPermission() suspended long
    // enough for the stop below to overtake it.
    NativeDictationRecorder recorder({capture, {}, [&]() -> QCoro::Task<> {
                                          auto turn = QCoro::sleepFor(std::chrono::milliseconds(30));
                                          co_await std::move(turn);
                                          keyboardStopped = true;
                                      }});

    // Stopped while keyboard dictation still lets go: refused without asking.
    std::optional<bool> granted;
    // The recorder and result come in as parameters, not captures. The lambda object is gone after
    // this statement while its coroutine is still suspended, so captures would dangle; the
    // references point to locals that live on.
    [](NativeDictationRecorder& r, std::optional<bool>& out) -> QCoro::Task<> {
        auto asking = r.requestPermission();
        out = co_await std::move(asking);
    }(recorder, granted);
    recorder.stop();
    ASSERT_TRUE(waitUntil([&] { return granted.has_value(); }));
    EXPECT_FALSE(*granted);
    EXPECT_EQ(capture->asked, 0);

    // Stopped while starting: the start fails, and the capture's stop runs after its start.
    EXPECT_TRUE(runTask(recorder.requestPermission()));
    std::optional<bool> started;
    [](NativeDictationRecorder& r, std::optional<bool>& out) -> QCoro::Task<> {
        try {
            // StepCapture ignores the path, so no file is created and the directory need not
            // exist.
            auto starting = r.start(QStringLiteral("/nonexistent/take.m4a"));
            co_await std::move(starting);
            out = true;
        } catch (...) {
            out = false;
        }
    }(recorder, started);
    recorder.stop();
    EXPECT_FALSE(recorder.ownsMicrophone());
    ASSERT_TRUE(waitUntil([&] { return started.has_value(); }));
    EXPECT_FALSE(*started);
    runTask(recorder.settled());
    // The stop was requested before the start had finished, yet the capture's own stop comes last.
    // Stopping a capture halfway through its start would break this order.
    EXPECT_EQ(capture->steps,
              (QStringList{QStringLiteral("prepare"), QStringLiteral("record"), QStringLiteral("stop")}));
    EXPECT_FALSE(recorder.ownsMicrophone());

    // A refused input gives the microphone back; a failed start too, after stopping the capture.
    capture->input = false;
    EXPECT_FALSE(runTask(recorder.requestPermission()));
    EXPECT_FALSE(recorder.ownsMicrophone());
    capture->input = true;
    capture->failPrepare = true;
    // Cleared so that the comparison below covers only the failing start.
    capture->steps.clear();
    EXPECT_TRUE(runTask(recorder.requestPermission()));
    try {
        runTask(recorder.start(QStringLiteral("/tmp/never.m4a")));
        ADD_FAILURE() << "started";
    } catch (const DictationFailure& failure) {
        // The capture throws a plain runtime_error; callers of start() see it as a
        // DictationFailure of the recording case.
        EXPECT_EQ(failure.failure(), DictationFailure::Case::recording);
    }
    EXPECT_FALSE(recorder.ownsMicrophone());
    EXPECT_EQ(capture->steps, (QStringList{QStringLiteral("prepare"), QStringLiteral("stop")}));
    // A stop with nothing recording only gives the microphone up.
    recorder.stop();
    // The two steps are still those of the failed start, so the capture was not stopped a second
    // time.
    EXPECT_TRUE(capture->steps.endsWith(QStringLiteral("stop")) && capture->steps.size() == 2);
}

} // namespace
} // namespace tessary::test

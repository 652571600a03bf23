#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/QuilletStreamModule.h"
#include "Tessary/features/dictation/QuilletDictationStream.h"
#include "Tessary/voicemedia/GstDictationCapture.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gst/gst.h>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using standin::QuilletStreamModule;

// Signs in an account and gives each test its own random id, which the streams opened within that
// test share.
class QuilletDictationStreamTest : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        token = server->accounts().signIn(QStringLiteral("+15550123"));
    }
    std::unique_ptr<QuilletDictationStream> open(const QString& bearer, QuilletDictationStream::Timing timing = {})
    {
        return std::make_unique<QuilletDictationStream>(QuilletDictationStream::streamURL(baseUrl), bearer, id,
                                                        DictationStyle::casual(), timing);
    }
    // Runs the stream to its end and hands back whatever finish() threw, or null if it succeeded.
    std::exception_ptr failureOf(QuilletDictationStream& stream)
    {
        try {
            runTask(stream.finish());
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }
    // Gives the problem carried by a QuilletProblem, and nullopt for an exception of another type.
    // The pointer must not be null, since rethrow_exception requires one, so check it first.
    static std::optional<QuilletAPIProblem> problem(std::exception_ptr error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const QuilletProblem& p) {
            return p.problem();
        } catch (...) {
            return std::nullopt;
        }
    }

    QString token;
    const QUuid id = QUuid::createUuid();
};

TEST_F(QuilletDictationStreamTest, ChunksQueuedBeforeReadyAreSentAndTranscribed)
{
    // The 100 ms delay makes the stream wait for its ready signal while the chunks below are
    // already being sent.
    server->module<QuilletStreamModule>().scriptNextStream({.readyDelayMs = 100});
    auto stream = open(token);
    for (int i = 0; i < 3; ++i)
        stream->send(QByteArray(24000, '\1')); // a quarter second each
    const QuilletTranscription result = runTask(stream->finish());
    EXPECT_EQ(result.status, u"completed");
    // Three chunks of 24000 bytes make 72000, which at 48000 bytes a second is 1.50 seconds. A
    // chunk lost from the queue would lower the figure.
    EXPECT_EQ(result.text, QStringLiteral("Heard 1.50 seconds of audio."));
    stream->send(QByteArray(10, '\1')); // after the end: nothing happens
}

TEST_F(QuilletDictationStreamTest, ServerAnswersBecomeProblems)
{
    struct Case {
        const char* name;
        QuilletStreamModule::Script script;
        // Left empty, the case uses the signed-in token.
        std::optional<QString> bearer;
        // Left empty, the stream must still fail, but with something other than a QuilletProblem,
        // as for the cut stream.
        std::optional<QuilletAPIProblem> problem;
    };
    const std::vector<Case> cases{
        {"unknown bearer", {}, QStringLiteral("nobody"), QuilletAPIProblem::signedOut},
        {"403", {.errorStatus = 403}, {}, QuilletAPIProblem::access},
        {"500", {.errorStatus = 500}, {}, QuilletAPIProblem::unavailable},
        {"foreign id", {.foreignID = true}, {}, QuilletAPIProblem::unavailable},
        {"cut stream", {.cut = true}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script applies to the next stream, so it has to be set before open().
        server->module<QuilletStreamModule>().scriptNextStream(c.script);
        auto stream = open(c.bearer.value_or(token));
        stream->send(QByteArray(480, '\1'));
        const std::exception_ptr error = failureOf(*stream);
        ASSERT_TRUE(error);
        EXPECT_EQ(problem(error), c.problem);
    }
}

TEST_F(QuilletDictationStreamTest, LateReadyTimesOutAndOverflowCancels)
{
    server->module<QuilletStreamModule>().scriptNextStream({.readyDelayMs = 2000});
    // Ready comes after 2000 ms but the stream waits only 200 ms for it.
    auto late = open(token, {.ready = std::chrono::milliseconds(200), .finish = std::chrono::milliseconds(200)});
    EXPECT_TRUE(failureOf(*late));

    server->module<QuilletStreamModule>().scriptNextStream({.readyDelayMs = 1000});
    auto flooded = open(token);
    // The <= sends one chunk more than queueLimit. The backend holds back its ready signal for a
    // second, so the chunks pile up in the queue.
    for (int i = 0; i <= QuilletDictationStream::queueLimit; ++i)
        flooded->send(QByteArray(10, '\1'));
    EXPECT_TRUE(failureOf(*flooded));
    auto empty = open(token);
    empty->send(QByteArray());
    EXPECT_TRUE(failureOf(*empty));
}

TEST(GstDictationCaptureTest, RecordsAnAacFileThatDecodesBackWithChunksAndALevel)
{
    QTemporaryDir temp;
    GstDictationCapture capture(QStringLiteral("audiotestsrc is-live=true wave=sine volume=0.05 freq=440"));
    EXPECT_TRUE(capture.hasInput());
    runTask(capture.prepare());
    const QString path = temp.path() + QStringLiteral("/take.m4a");
    // Atomic, so that the capture may deliver chunks on another thread while the loop below reads
    // the total.
    std::atomic<qsizetype> pcm{0};
    runTask(capture.record(path, [&](const QByteArray& chunk) { pcm += chunk.size(); }));
    QDeadlineTimer deadline(10000);
    // Waits for 48000 bytes, one second of 16-bit mono at 24 kHz, but for no longer than ten
    // seconds. Events are processed meanwhile so that work queued on this thread can run.
    while (pcm < 48000 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The RMS of a sine is its amplitude divided by the square root of 2, so a volume of 0.05
    // gives about 0.035, and eight times that is about 0.28.
    EXPECT_NEAR(capture.level(), 8 * 0.05 / std::sqrt(2.0), 0.05);
    runTask(capture.finish());
    EXPECT_EQ(capture.level(), 0);
    runTask(capture.stop());
    EXPECT_FALSE(capture.writeFailed());

    // Decoded back: at least the second of audio that was captured.
    GError* error = nullptr;
    // The pipeline converts to the same 16-bit mono format at 24 kHz, so its byte count can be
    // compared with the captured one. fakesink emits handoff only with signal-handoffs switched
    // on.
    GstElement* decode = gst_parse_launch(
        QStringLiteral("filesrc location=\"%1\" ! qtdemux ! avdec_aac ! audioconvert ! "
                       "audio/x-raw,format=S16LE,channels=1,rate=24000 ! fakesink name=out signal-handoffs=true")
            .arg(path)
            .toUtf8()
            .constData(),
        &error);
    ASSERT_FALSE(error) << error->message;
    qint64 decoded = 0;
    GstElement* out = gst_bin_get_by_name(GST_BIN(decode), "out");
    // The unary plus turns the lambda into a plain function pointer, which a C callback needs. It
    // cannot capture, so the total travels as user data.
    g_signal_connect(out, "handoff", G_CALLBACK(+[](GstElement*, GstBuffer* buffer, GstPad*, gpointer total) {
                         *static_cast<qint64*>(total) += static_cast<qint64>(gst_buffer_get_size(buffer));
                     }),
                     &decoded);
    gst_element_set_state(decode, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(decode);
    // Ends on the end of the stream, on an error or after ten seconds. A timeout gives null, and
    // the type check below tells the other two apart.
    GstMessage* done =
        gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    ASSERT_TRUE(done);
    EXPECT_EQ(GST_MESSAGE_TYPE(done), GST_MESSAGE_EOS);
    gst_message_unref(done);
    gst_object_unref(bus);
    gst_object_unref(out);
    // An element has to be back in the NULL state before its last reference is dropped. This also
    // ends the streaming threads, so decoded is final when it is read.
    gst_element_set_state(decode, GST_STATE_NULL);
    gst_object_unref(decode);
    // Allows for some loss in encoding: 40000 bytes are about 0.83 seconds of the 48000 waited
    // for.
    EXPECT_GE(decoded, 40000);
}

TEST(GstDictationCaptureTest, LevelIsEightTimesTheRms)
{
    const std::vector<qint16> silence(100, 0);
    // Full scale has an RMS of nearly 1, and eight times that would be nearly 8; the expected 1
    // shows that the level is capped.
    const std::vector<qint16> full(100, 32767);
    EXPECT_EQ(GstDictationCapture::levelOf(silence.data(), 100), 0);
    EXPECT_EQ(GstDictationCapture::levelOf(full.data(), 100), 1);
}

} // namespace
} // namespace tessary::test

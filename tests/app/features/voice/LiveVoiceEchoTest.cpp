// The call's speaker feeds a microphone that hears it (an in-process loop-back): with echo
// cancellation the microphone chain all but loses the tone the speaker plays; without, it hears it.
#include "Tessary/voicemedia/ConversationWebRTC.h"
#include "Tessary/voicemedia/GstWebRTC.h"

#include <QDeadlineTimer>

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace tessary::test {
namespace {

// The loudest level the microphone chain measures in its last second of `seconds`, or -1 when the
// pipeline failed.
double heardLevel(const ConversationAudioChains& chains, const QString& loop, int seconds)
{
    const QString description =
        chains.speaker(QStringLiteral("interaudiosink channel=") + loop) + u' '
        + chains.microphone(QStringLiteral("interaudiosrc channel=") + loop) + QStringLiteral(" ! fakesink sync=false ")
        + QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 volume=0.5 ! speakermix.");
    QString error;
    GstElement* pipeline = gstwebrtc::launch(description, &error);
    if (!pipeline) {
        ADD_FAILURE() << error.toStdString();
        return -1;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    double loudest = 0;
    bool failed = false;
    // Audio runs on the pipeline's clock: the canceller needs real seconds of it to adapt.
    const GstClockTime measureFrom = GstClockTime(seconds - 1) * GST_SECOND;
    const QDeadlineTimer deadline(std::chrono::seconds(seconds + 20));
    for (GstClockTime heard = 0; heard < GstClockTime(seconds) * GST_SECOND && !failed && !deadline.hasExpired();) {
        GstMessage* message =
            gst_bus_timed_pop_filtered(bus, 100 * GST_MSECOND, GstMessageType(GST_MESSAGE_ELEMENT | GST_MESSAGE_ERROR));
        if (!message)
            continue;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* gerror = nullptr;
            gst_message_parse_error(message, &gerror, nullptr);
            ADD_FAILURE() << (gerror ? gerror->message : "pipeline error");
            if (gerror)
                g_error_free(gerror);
            failed = true;
        } else if (const GstStructure* s = gst_message_get_structure(message)) {
            const auto level = gstwebrtc::levelOf(s);
            guint64 running = 0;
            if (level && gst_structure_get_uint64(s, "running-time", &running)) {
                heard = running;
                if (running >= measureFrom)
                    loudest = std::max(loudest, *level);
            }
        }
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return failed ? -1 : loudest;
}

TEST(LiveVoiceEcho, TheSpeakersToneIsCancelledInTheMicrophone)
{
    gstwebrtc::ensureInitialized();
    if (!gstwebrtc::hasElements({"interaudiosink", "interaudiosrc", "audiomixer", "level"}))
        GTEST_SKIP() << "GStreamer's inter-pipeline audio elements are not installed";
    const ConversationAudioChains cancelling = ConversationAudioChains::make(true);
    if (cancelling.probe.isEmpty())
        GTEST_SKIP() << "GStreamer's echo canceller is not installed";
    const ConversationAudioChains plain = ConversationAudioChains::make(false);
    ASSERT_TRUE(plain.probe.isEmpty());

    const double without = heardLevel(plain, QStringLiteral("tessary-echo-plain"), 3);
    const double with = heardLevel(cancelling, QStringLiteral("tessary-echo-cancelled"), 3);
    // The loop carries the tone at about -9 dB; cancelled, it falls by well over 20 dB.
    EXPECT_GT(without, 0.2);
    ASSERT_GE(with, 0);
    EXPECT_LT(with, without / 10) << "with " << with << ", without " << without;
}

TEST(LiveVoiceEcho, EachCallNamesItsOwnProbe)
{
    const ConversationAudioChains first = ConversationAudioChains::make(true);
    const ConversationAudioChains second = ConversationAudioChains::make(true);
    if (first.probe.isEmpty())
        GTEST_SKIP() << "GStreamer's echo canceller is not installed";
    EXPECT_NE(first.probe, second.probe);
    EXPECT_TRUE(first.microphone(QStringLiteral("src")).contains(QStringLiteral("probe=") + first.probe));
    EXPECT_TRUE(first.speaker(QStringLiteral("sink")).contains(QStringLiteral("name=") + first.probe));
}

} // namespace
} // namespace tessary::test

/*
 * Checks the small models around a live voice call: activity state, ringback sound, offer,
 * statistics, audio route, diagnostics, watch context, voice link and transcript card. Most tests
 * hand fixed input to one function and compare the complete result, so an extra key or metric
 * fails as well as a missing one. The expected sound samples and labels are exact, so changing a
 * formula or a wording means changing them here too.
 */
#include "TessaryCore/json/JsonCodec.h"
#include "TessaryCore/net/CodedError.h"
#include "TessaryCore/voice/LiveVoiceAudioOutput.h"
#include "TessaryCore/voice/LiveVoiceRequests.h"
#include "TessaryCore/voice/LiveVoiceStatistics.h"
#include "TessaryCore/voice/VoiceActivityAttributes.h"
#include "TessaryCore/voice/VoiceRingback.h"

#include <QJsonObject>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace tessary {
namespace {

using Content = VoiceActivityAttributes::ContentState;

TEST(VoiceActivityContent, DecodesWithDefaultsAndRequiresMuted)
{
    // Everything but muted has a default: an empty label, the "still" reaction and not
    // reconnecting. A key that is present with the wrong type is still an error and does not fall
    // back to its default.
    EXPECT_EQ(json::decode<Content>(QByteArray(R"({"muted":true})")), (Content{true, QString(), "still", false}));
    EXPECT_THROW(json::decode<Content>(QByteArray(R"({"label":"x"})")), json::DecodeError);
    EXPECT_THROW(json::decode<Content>(QByteArray(R"({"muted":true,"reconnecting":"yes"})")), json::DecodeError);

    const QJsonObject initial = json::encode(Content{}).toObject();
    // Default values are written out too. QJsonObject returns its keys sorted, hence the
    // alphabetical list.
    EXPECT_EQ(initial.keys(), (QStringList{"label", "muted", "reaction", "reconnecting"}));
    EXPECT_EQ(initial.value("reaction").toString(), "still");
    EXPECT_NE((Content{false, "a", "still", false}), (Content{false, "a", "still", true}));
}

TEST(VoiceRingback, IsTheTwoSecondDualToneThenSilence)
{
    const QByteArray& wav = voiceRingback();
    // A 44-byte WAV header plus 192000 bytes of data. At two bytes a sample that is 96000 samples,
    // or six seconds at 16000 a second. The size stored at offset 4 leaves out the first eight
    // bytes: 192044 - 8 = 192036.
    ASSERT_EQ(wav.size(), 192044);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), 192036u);
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 16000u);
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), 192000u);
    // Samples are signed 16-bit little-endian and start right after the header, so sample 10 is
    // read at byte 44 + 20 = 64.
    const auto sample = [&](int i) { return qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i); };
    EXPECT_EQ(sample(0), 0);
    EXPECT_EQ(sample(1), 13); // 13.47… truncated toward zero
    EXPECT_EQ(sample(10), 727);
    EXPECT_EQ(sample(100), -3750);
    EXPECT_EQ(sample(160), -2179);
    // The last sample of the tone mirrors sample 1, as it does when the wave completes whole
    // cycles in its 32000 samples. The tone therefore ends near zero and does not break off with a
    // click.
    EXPECT_EQ(sample(31999), -13);
    // The remaining 64000 samples are four seconds of silence. ASSERT stops at the first wrong one
    // instead of reporting thousands.
    for (int i = 32000; i < 96000; ++i)
        ASSERT_EQ(sample(i), 0) << i;
}

TEST(VoiceOffer, HasExactlyItsFourKeysWithTheIdInUpperCase)
{
    // QUuid prints itself in lower case, so the encoder has to raise the case itself.
    const QUuid id = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    const QJsonObject body = json::encode(VoiceOffer{id, "s1", "v=0", "Europe/Paris"}).toObject();
    EXPECT_EQ(body.keys(), (QStringList{"id", "sdp", "session_id", "timezone"}));
    EXPECT_EQ(body.value("id").toString(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
}

LiveVoiceStatistic stat(QString type, std::vector<std::pair<QString, double>> values)
{
    return {std::move(type), std::move(values)};
}

TEST(LiveVoiceStatisticsSample, SpeakingAndSnapshotMetrics)
{
    const double nan = std::nan("");
    // One report with the speaking flag and the full set of metrics expected from it. Metrics are
    // renamed on the way, for example packetsLost to packets_lost.
    struct Row {
        const char* name;
        LiveVoiceStatisticsReport report;
        bool speaking;
        std::map<QString, double> metrics;
    };
    // Speech needs an inbound level strictly above 0.02; a loud microphone alone gives input_level
    // but not speaking. A quiet inbound statistic does not end the search, so 0.0 followed by 0.5
    // reports 0.5. Of the three candidate pairs, the one with nominated 0 and the one without the
    // key are both skipped, leaving 0.03. NaN and infinite values are left out of the metrics.
    const std::vector<Row> rows{
        {"only outbound audio",
         {{stat("outbound-rtp", {{"bytesSent", 10}, {"packetsSent", 2}})}},
         false,
         {{"bytes_sent", 10}, {"packets_sent", 2}}},
        {"remote audio above the threshold",
         {{stat("inbound-rtp", {{"audioLevel", 0.021}, {"jitter", 0.004}, {"packetsLost", 1}})}},
         true,
         {{"output_level", 0.021}, {"jitter_seconds", 0.004}, {"packets_lost", 1}}},
        {"exactly the threshold is silence",
         {{stat("inbound-rtp", {{"audioLevel", 0.02}})}},
         false,
         {{"output_level", 0.02}}},
        {"not-a-number is neither speech nor a metric", {{stat("inbound-rtp", {{"audioLevel", nan}})}}, false, {}},
        {"the first loud inbound statistic wins",
         {{stat("inbound-rtp", {{"audioLevel", 0.0}}), stat("inbound-rtp", {{"audioLevel", 0.5}})}},
         true,
         {{"output_level", 0.5}}},
        {"round trip only from a nominated pair",
         {{stat("candidate-pair", {{"nominated", 0}, {"currentRoundTripTime", 0.1}}),
           stat("candidate-pair", {{"currentRoundTripTime", 0.2}}),
           stat("candidate-pair", {{"nominated", 1}, {"currentRoundTripTime", 0.03}})}},
         false,
         {{"rtt_seconds", 0.03}}},
        {"no nominated pair, no round trip",
         {{stat("candidate-pair", {{"nominated", 0}, {"currentRoundTripTime", 0.1}})}},
         false,
         {}},
        {"microphone level and infinities",
         {{stat("media-source", {{"audioLevel", 0.3}}), stat("inbound-rtp", {{"bytesReceived", INFINITY}})}},
         false,
         {{"input_level", 0.3}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto snapshot = LiveVoiceStatisticsSample::sample(row.report, true);
        EXPECT_EQ(snapshot.speaking, row.speaking);
        EXPECT_EQ(snapshot.metrics, row.metrics);
        // Without a snapshot the same report yields no metrics at all.
        EXPECT_TRUE(LiveVoiceStatisticsSample::sample(row.report, false).metrics.empty());
    }
}

TEST(LiveVoiceStatisticsSample, SnapshotsComeWithTheFirstSampleThenEveryFiftieth)
{
    std::vector<qint64> snapshots;
    for (qint64 n = 0; n < 200; ++n)
        if (LiveVoiceStatisticsSample::isSnapshot(n))
            snapshots.push_back(n);
    // Samples are counted from zero, so the fiftieth is number 49. The first gap is therefore 49
    // samples and the later ones 50.
    EXPECT_EQ(snapshots, (std::vector<qint64>{0, 49, 99, 149, 199}));
}

TEST(LiveVoiceStatisticsLabels, IceAndChannelStates)
{
    EXPECT_EQ(iceStateLabel(0), "new");
    EXPECT_EQ(iceStateLabel(5), "disconnected");
    // 7 is the last index with a label; anything outside the range gives no label instead of a
    // wrong one.
    EXPECT_EQ(iceStateLabel(7), "count");
    EXPECT_EQ(iceStateLabel(8), std::nullopt);
    EXPECT_EQ(channelStateLabel(1), "open");
    EXPECT_EQ(channelStateLabel(-1), std::nullopt);
}

TEST(LiveVoiceAudioRoute, LabelsTheFirstOutput)
{
    using T = LiveVoiceAudioPort::Type;
    // The ports share one id and name, so the label can depend only on their types and order. With
    // bluetooth first and the speaker second, the answer is bluetooth.
    const auto route = [](std::vector<T> types) {
        LiveVoiceAudioRoute r;
        for (T t : types)
            r.outputs.push_back({"id", "name", t});
        return r.label();
    };
    EXPECT_EQ(route({}), "other");
    EXPECT_EQ(route({T::builtInSpeaker}), "speaker");
    EXPECT_EQ(route({T::builtInReceiver}), "receiver");
    EXPECT_EQ(route({T::bluetoothHFP, T::builtInSpeaker}), "bluetooth");
    EXPECT_EQ(route({T::headphones}), "headphones");
    EXPECT_EQ(route({T::other}), "other");
    EXPECT_EQ(LiveVoiceAudioOutput::speaker(), LiveVoiceAudioOutput::speaker());
    EXPECT_NE(LiveVoiceAudioOutput::input("a"), LiveVoiceAudioOutput::input("b"));
}

TEST(VoiceDiagnosticFailure, ReportsTheCodeOfACodedError)
{
    const auto event =
        VoiceDiagnosticEvent::failure(VoiceDiagnosticEvent::Name::startup_failed, URLError::make(URLError::timedOut));
    // The numeric code of the error is carried as a metric, and nothing else is added to the map.
    EXPECT_EQ(event.metrics, (std::map<QString, double>{{"error_code", -1001}}));
    EXPECT_TRUE(URLError::is(URLError::make(URLError::cancelled), URLError::cancelled));
    EXPECT_FALSE(URLError::is(URLError::make(URLError::cancelled), URLError::timedOut));
}

} // namespace
} // namespace tessary

#include "TessaryCore/voice/TalkToQuibbIntent.h"
#include "TessaryCore/voice/WatchCompanionContext.h"

namespace tessary {
namespace {

TEST(WatchCompanionContext, SignedInOnlyWhenOnboardedWithTokenAndUser)
{
    const QUuid user = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    const auto in = watchCompanionContext(true, QStringLiteral("tok"), user, "https://api.example/", "Quibb");
    EXPECT_EQ(in, (std::map<QString, QString>{{"token", "tok"},
                                              {"userID", "0F8FAD5B-D9CB-469F-A165-70867728950E"},
                                              {"baseURL", "https://api.example/"},
                                              {"name", "Quibb"}}));
    // The signed-out context has this single key, so a token or user id passed in is not sent
    // along when another condition fails.
    const std::map<QString, QString> out{{"signedOut", "true"}};
    EXPECT_EQ(watchCompanionContext(false, QStringLiteral("tok"), user, "u", "n"), out);
    EXPECT_EQ(watchCompanionContext(true, std::nullopt, user, "u", "n"), out);
    // No watch on this desktop: an update builds and sends nothing.
    WatchCompanionBridge bridge;
    bridge.update(42);
    EXPECT_TRUE(bridge.context().empty());
}

TEST(TalkToQuibbIntent, OpensTheVoiceLinkAndFailsWhenRefused)
{
    QUrl opened;
    TalkToQuibbIntent::perform([&opened](const QUrl& url) {
        opened = url;
        return true;
    });
    EXPECT_EQ(opened.toString(), "tessaryhq://chat/voice");
    try {
        TalkToQuibbIntent::perform([](const QUrl&) { return false; });
        // Reached only if perform returns normally. Without it a refused open that raised no error
        // would skip the catch block and pass unnoticed.
        ADD_FAILURE() << "a refused open succeeded";
    } catch (const std::exception& error) {
        EXPECT_TRUE(URLError::is(error, URLError::unsupportedURL));
    }
}

} // namespace
} // namespace tessary

#include "TessaryCore/voice/VoiceTranscriptCard.h"

namespace tessary {
namespace {

TEST(VoiceTranscriptCard, StartAndDurationWhenTheyReadAsDates)
{
    // Zone and locale are passed in, so the expected texts do not depend on the machine running
    // the test.
    const QTimeZone utc = QTimeZone::utc();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const auto card = [&](QString start, std::optional<QString> end) {
        ConversationVoiceTranscript call;
        call.id = QStringLiteral("v1");
        call.startedAt = std::move(start);
        call.endedAt = std::move(end);
        return VoiceTranscriptCard::make(call, QStringLiteral("Quibb"), utc, us);
    };
    const auto full = card("2025-03-05T15:07:09.120Z", QStringLiteral("2025-03-05T15:09:14Z"));
    EXPECT_EQ(full.title, "Call with Quibb");
    // Newer locale data puts a narrow no-break space before PM and older data a plain one;
    // replacing it lets both pass.
    EXPECT_EQ(QString(full.start).replace(QChar(0x202F), u' '), "Mar 5, 3:07 PM");
    // From 15:07:09.120 to 15:09:14 is 124.88 seconds. The fraction is dropped, not rounded, which
    // gives 2:04. The start has milliseconds and the end has none, so both forms must parse.
    EXPECT_EQ(full.duration, "\u00B7 2:04");
    // An end equal to the start is a real duration of 0:00, while an end one second earlier gives
    // no duration.
    EXPECT_EQ(card("2025-03-05T15:07:09Z", QStringLiteral("2025-03-05T15:07:09Z")).duration, "\u00B7 0:00");
    EXPECT_EQ(card("2025-03-05T15:07:09Z", QStringLiteral("2025-03-05T15:07:08Z")).duration, QString());
    EXPECT_EQ(card("2025-03-05T15:07:09Z", std::nullopt).duration, QString());
    // These times are 25 hours apart, which would be 1500 minutes; the duration stops at one day,
    // 1440 minutes.
    EXPECT_EQ(card("2025-03-05T15:00:00Z", QStringLiteral("2025-03-06T16:00:00Z")).duration, "\u00B7 1440:00");
    // A start that is not a date removes the duration too, although the end is readable.
    const auto bare = card("yesterday", QStringLiteral("2025-03-05T15:07:08Z"));
    EXPECT_TRUE(bare.start.isEmpty());
    EXPECT_TRUE(bare.duration.isEmpty());
}

} // namespace
} // namespace tessary

/*
 * Checks the JSON records of live voice calls in both directions, then how a diagnostic event is
 * built from an error. Decoding is tested with a good sample followed by a table of near misses,
 * which the shared fixtures run through `expectDecodeTable`. Encoding is compared with exact
 * strings, so key order and left-out fields are part of what is held fixed. The failure cases
 * build their events through `VoiceDiagnosticEvent::failure` and compare the resulting fields
 * directly, without going through JSON.
 */
#include "TessaryCore/voice/LiveVoiceAnswer.h"
#include "TessaryCore/voice/VoiceDiagnosticEvent.h"
#include "tests/core/conversation/ConversationFixtures.h"

#include <stdexcept>

namespace tessary::test {
namespace {

using Name = VoiceDiagnosticEvent::Name;
using Stage = VoiceDiagnosticEvent::Stage;

TEST(LiveVoiceRecords, AnswerNeedsAUuidAndAnSdp)
{
    // The unknown key `extra` must not make decoding fail, and the id may come in lower case as
    // well as upper case.
    const auto answer = json::decode<LiveVoiceAnswer>(
        QByteArray(R"({"id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427","sdp":"v=0\r\n","extra":true})"));
    EXPECT_EQ(answer.id, QUuid::fromString(QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}")));
    EXPECT_EQ(answer.sdp, "v=0\r\n");

    // Each row spoils one thing in an otherwise good answer. The id in braces is refused although
    // `QUuid::fromString` reads that form, so decoding has to check the text itself and not just
    // whether Qt can parse it.
    const std::vector<DecodeCase> cases{
        decodeCase<LiveVoiceAnswer>("no sdp", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427"})", false),
        decodeCase<LiveVoiceAnswer>("id not a UUID", R"({"id":"session-1","sdp":"v=0"})", false),
        decodeCase<LiveVoiceAnswer>("id in braces", R"({"id":"{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}","sdp":"v=0"})",
                                    false),
        decodeCase<LiveVoiceAnswer>("sdp not text", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","sdp":1})", false),
    };
    expectDecodeTable(cases);
}

TEST(LiveVoiceRecords, DiagnosticEventsWriteTheirGoldenForm)
{
    // The fields are filled by position, so the two `nullopt` entries stand for `channel_state`
    // and `audio_state`. Both must be missing from the text below, not written as null. Keys come
    // out in alphabetical order at both levels: `rtt_ms` is given first here, yet `jitter` is
    // written first.
    VoiceDiagnosticEvent event{Name::media_sample,
                               7,
                               1250,
                               Stage::live,
                               {{"rtt_ms", 42.5}, {"jitter", 0}},
                               QStringLiteral("connected"),
                               std::nullopt,
                               QStringLiteral("speaker"),
                               std::nullopt,
                               QStringLiteral("satisfied")};
    EXPECT_EQ(encoded(event),
              R"({"audio_route":"speaker","elapsed_ms":1250,"ice_state":"connected",)"
              R"("metrics":{"jitter":0,"rtt_ms":42.5},"name":"media_sample","network_path":"satisfied",)"
              R"("sequence":7,"stage":"live"})");
    EXPECT_TRUE(roundTrips(event));

    // Empty metrics are still written as `{}`, while empty optional texts are dropped. The
    // difference matters because decoding refuses an event that has no `metrics` key.
    const VoiceDiagnosticEvent bare{Name::start_requested, 0, 0, Stage::permission, {}, {}, {}, {}, {}, {}};
    EXPECT_EQ(encoded(bare),
              R"({"elapsed_ms":0,"metrics":{},"name":"start_requested","sequence":0,"stage":"permission"})");

    // An explicit null reads the same as an absent key, and the unknown `x` is ignored. Encoding
    // the result again therefore yields neither of them.
    const auto decoded = json::decode<VoiceDiagnosticEvent>(QByteArray(
        R"({"name":"close_failed","sequence":3,"elapsed_ms":9,"stage":"close","metrics":{},"ice_state":null,"x":1})"));
    EXPECT_FALSE(decoded.ice_state);
    EXPECT_EQ(encoded(decoded), R"({"elapsed_ms":9,"metrics":{},"name":"close_failed","sequence":3,"stage":"close"})");

    // Raw texts match by exact case, so `live_Ready` and `Live` both fail. A sequence of 1.5 is
    // refused rather than rounded, and the metric `"1"` is not converted from text to a number.
    const std::vector<DecodeCase> cases{
        decodeCase<VoiceDiagnosticEvent>(
            "misspelt name", R"({"name":"live_Ready","sequence":1,"elapsed_ms":1,"stage":"live","metrics":{}})", false),
        decodeCase<VoiceDiagnosticEvent>(
            "unknown stage", R"({"name":"live_ready","sequence":1,"elapsed_ms":1,"stage":"Live","metrics":{}})", false),
        decodeCase<VoiceDiagnosticEvent>("no metrics",
                                         R"({"name":"live_ready","sequence":1,"elapsed_ms":1,"stage":"live"})", false),
        decodeCase<VoiceDiagnosticEvent>(
            "metric not a number",
            R"({"name":"live_ready","sequence":1,"elapsed_ms":1,"stage":"live","metrics":{"a":"1"}})", false),
        decodeCase<VoiceDiagnosticEvent>(
            "fractional sequence", R"({"name":"live_ready","sequence":1.5,"elapsed_ms":1,"stage":"live","metrics":{}})",
            false),
    };
    expectDecodeTable(cases);
}

TEST(LiveVoiceRecords, RawTextsOfStagesAndNames)
{
    EXPECT_EQ(json::enumFromString<Stage>(u"answer"), Stage::answer);
    EXPECT_FALSE(json::enumFromString<Stage>(u"Answer"));
    EXPECT_EQ(json::enumFromString<Name>(u"audio_changed"), Name::audio_changed);
    EXPECT_FALSE(json::enumFromString<Name>(u"audioChanged"));
    EXPECT_STREQ(json::enumToString(Name::transport_changed), "transport_changed");
    // These counts change when a name or stage is added to or removed from the string tables, so
    // they must be updated together with the enums.
    EXPECT_EQ(json::EnumStrings<Name>::values.size(), 17u);
    EXPECT_EQ(json::EnumStrings<Stage>::values.size(), 6u);
}

TEST(LiveVoiceRecords, FailureEventsReportTheStatusOrTheUnderlyingErrorCode)
{
    const ErrorValue refused = ErrorValue::fromNetworkError(QNetworkReply::ConnectionRefusedError, "refused");
    struct Case {
        const char* what;
        VoiceDiagnosticEvent event;
        std::map<QString, double> metrics;
    };
    // An error that carries an HTTP status reports it as `http_status`, even when it sits inside a
    // network error, as the 502 does. `unauthorized()` takes no number and still reports 401.
    // Otherwise the metric is `error_code`: the wrapped transport code, the error's own kind, or 0
    // for an exception that is no `APIError`.
    const std::vector<Case> cases{
        {"HTTP error",
         VoiceDiagnosticEvent::failure(Name::startup_failed, APIError::httpError(503, "busy")),
         {{"http_status", 503}}},
        {"expired session",
         VoiceDiagnosticEvent::failure(Name::close_failed, APIError::unauthorized()),
         {{"http_status", 401}}},
        {"network error wrapping a transport error",
         VoiceDiagnosticEvent::failure(Name::startup_failed, APIError::networkError(refused)),
         {{"error_code", double(QNetworkReply::ConnectionRefusedError)}}},
        {"network error wrapping an HTTP error",
         VoiceDiagnosticEvent::failure(Name::startup_failed,
                                       APIError::networkError(ErrorValue::fromAPIError(APIError::httpError(502, "")))),
         {{"http_status", 502}}},
        {"invalid URL",
         VoiceDiagnosticEvent::failure(Name::startup_failed, APIError::invalidURL()),
         {{"error_code", double(APIError::Kind::invalidURL)}}},
        {"any other error",
         VoiceDiagnosticEvent::failure(Name::startup_failed, std::runtime_error("boom")),
         {{"error_code", 0}}},
    };
    for (const Case& c : cases) {
        // The whole map is compared, so an event carrying both `http_status` and `error_code`
        // would fail as well.
        EXPECT_EQ(c.event.metrics, c.metrics) << c.what;
        // `failure()` takes no position in the call: sequence and elapsed time stay 0 and the
        // stage stays `permission`, even for `close_failed`.
        EXPECT_EQ(c.event.sequence, 0) << c.what;
        EXPECT_EQ(c.event.elapsed_ms, 0) << c.what;
        EXPECT_EQ(c.event.stage, Stage::permission) << c.what;
        EXPECT_FALSE(c.event.ice_state || c.event.channel_state || c.event.audio_route || c.event.audio_state
                     || c.event.network_path)
            << c.what;
    }
    // The loop above does not look at the name, so it is checked here with one that differs from
    // the usual `startup_failed`.
    EXPECT_EQ(VoiceDiagnosticEvent::failure(Name::close_failed, APIError::unauthorized()).name, Name::close_failed);
}

} // namespace
} // namespace tessary::test

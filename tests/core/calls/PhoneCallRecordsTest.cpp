/*
 * Pins the rules for one phone call's record: decoding it from JSON, choosing its status words and
 * title, judging its recording, placing transcript turns in time and merging a newer copy. Most
 * tests build a small record with detailWith, set the fields that matter and compare the derived
 * value, while the JSON tests go through json::decode and tables of accepted and refused input.
 * Dates stay as text in the record and are parsed when a rule needs them, so a malformed date
 * shows up as an absent result and not as a decoding failure.
 */
#include "TessaryCore/calls/PhoneCallDetail.h"
#include "TessaryCore/calls/PhoneCallStatus.h"
#include "tests/core/conversation/ConversationFixtures.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace tessary::test {
namespace {

// Holds a key the record does not know and a second turn without created_at, so one decode also
// proves that extra keys are tolerated and that a turn's time may be missing.
const char* fullDetail = R"({
  "call_id": "call_1", "status": "completed", "disposition": "busy", "failure_reason": "line busy",
  "direction": "outbound", "from_number": "+15550001", "to_number": "+15550002",
  "recipient_label": "Dentist", "objective": "Book a cleaning", "assistant_name": "Quibb",
  "started_at": "2025-03-01T12:00:00Z", "completed_at": "2025-03-01T12:05:00.250Z",
  "summary": "Booked", "duration_seconds": 300, "recording_url": "https://cdn.example.com/r.mp3",
  "recording_check_failed": false, "unknown_key": [1, 2],
  "transcript": [{"role": "agent", "content": "Hi", "created_at": "2025-03-01T12:00:01Z"},
                 {"role": "user", "content": "Hello"}]
})";

// Fills in the call id and status, plus a completion time if one is given; the remaining fields
// keep their defaults, so a test sets just what its rule reads.
PhoneCallDetail detailWith(QString status, std::optional<QString> completedAt = std::nullopt)
{
    PhoneCallDetail d;
    d.callID = QStringLiteral("call_1");
    d.status = std::move(status);
    d.completedAt = std::move(completedAt);
    return d;
}

TEST(PhoneCallRecords, DetailDecodesEveryFieldAndTurnsEncodeTheirGoldenForm)
{
    const auto detail = json::decode<PhoneCallDetail>(QByteArray(fullDetail));
    EXPECT_EQ(detail.callID, "call_1");
    EXPECT_EQ(detail.disposition, QStringLiteral("busy"));
    EXPECT_EQ(detail.failureReason, QStringLiteral("line busy"));
    EXPECT_EQ(detail.assistantName, QStringLiteral("Quibb"));
    EXPECT_EQ(detail.completedAt, QStringLiteral("2025-03-01T12:05:00.250Z"));
    EXPECT_EQ(detail.durationSeconds, 300.0);
    EXPECT_EQ(detail.recordingCheckFailed, false);
    // Stops the test here if the size is wrong, because the lines below index both turns.
    ASSERT_EQ(detail.transcript.size(), 2u);
    EXPECT_EQ(detail.transcript[0], (PhoneCallTurn{"agent", "Hi", QStringLiteral("2025-03-01T12:00:01Z")}));
    EXPECT_EQ(detail.transcript[1], (PhoneCallTurn{"user", "Hello", std::nullopt}));

    // The encoded keys come out in alphabetical order, and an absent time drops its key instead of
    // writing null, as the second turn shows.
    EXPECT_EQ(encoded(detail.transcript[0]), R"({"content":"Hi","created_at":"2025-03-01T12:00:01Z","role":"agent"})");
    EXPECT_EQ(encoded(detail.transcript[1]), R"({"content":"Hello","role":"user"})");
    EXPECT_TRUE(roundTrips(detail.transcript[0]));
}

TEST(PhoneCallRecords, DetailReadingIsStrictExceptForOptionalKeys)
{
    // The last argument says whether decoding must succeed. Optional keys may be missing or null,
    // yet a value of the wrong type still fails: duration_seconds takes 1.5 but not "3", and
    // recording_check_failed does not take 1. One malformed turn fails the whole detail.
    const std::vector<DecodeCase> cases{
        decodeCase<PhoneCallDetail>("minimal", R"({"call_id":"c","status":"queued","transcript":[]})", true),
        decodeCase<PhoneCallDetail>(
            "nulls", R"({"call_id":"c","status":"queued","transcript":[],"summary":null,"duration_seconds":null})",
            true),
        decodeCase<PhoneCallDetail>("fractional seconds",
                                    R"({"call_id":"c","status":"x","transcript":[],"duration_seconds":1.5})", true),
        decodeCase<PhoneCallDetail>("no call_id", R"({"status":"queued","transcript":[]})", false),
        decodeCase<PhoneCallDetail>("null status", R"({"call_id":"c","status":null,"transcript":[]})", false),
        decodeCase<PhoneCallDetail>("no transcript", R"({"call_id":"c","status":"queued"})", false),
        decodeCase<PhoneCallDetail>("number as text",
                                    R"({"call_id":"c","status":"x","transcript":[],"duration_seconds":"3"})", false),
        decodeCase<PhoneCallDetail>(
            "flag as number", R"({"call_id":"c","status":"x","transcript":[],"recording_check_failed":1})", false),
        decodeCase<PhoneCallDetail>("summary as number", R"({"call_id":"c","status":"x","transcript":[],"summary":5})",
                                    false),
        decodeCase<PhoneCallDetail>("turn without content",
                                    R"({"call_id":"c","status":"x","transcript":[{"role":"agent"}]})", false),
        decodeCase<PhoneCallTurn>("turn with null time", R"({"role":"agent","content":"x","created_at":null})", true),
    };
    expectDecodeTable(cases);
}

TEST(PhoneCallRecords, StatusWordsAndActivity)
{
    // Matching is exact and case-sensitive: "completed" has its own word, while "Completed", the
    // empty text and unknown statuses fall back to "Ended". Both spellings of in_progress,
    // no_answer and canceled must stay, since each is looked up as written.
    const std::vector<std::pair<const char*, const char*>> words{
        {"calling", "Calling"},       {"ringing", "Calling"},
        {"queued", "Calling"},        {"initiated", "Calling"},
        {"in_progress", "Live call"}, {"in-progress", "Live call"},
        {"completed", "Completed"},   {"outcome_unknown", "Outcome unconfirmed"},
        {"failed", "Failed"},         {"busy", "Busy"},
        {"no_answer", "No answer"},   {"no-answer", "No answer"},
        {"canceled", "Canceled"},     {"cancelled", "Canceled"},
        {"Completed", "Ended"},       {"", "Ended"},
        {"voicemail", "Ended"},
    };
    for (const auto& [status, word] : words)
        EXPECT_EQ(PhoneCallStatus::label(QString::fromLatin1(status)), QLatin1StringView(word)) << status;

    // Activity needs a live status and no completion time. A ringing call that has a completion
    // time is therefore inactive, and "In_Progress" does not count as live because of its
    // capitals.
    EXPECT_TRUE(PhoneCallStatus::active(u"in-progress", std::nullopt));
    EXPECT_TRUE(PhoneCallStatus::active(u"queued", std::nullopt));
    EXPECT_FALSE(PhoneCallStatus::active(u"ringing", QStringLiteral("2025-01-01T10:00:00Z")));
    EXPECT_FALSE(PhoneCallStatus::active(u"completed", std::nullopt));
    EXPECT_FALSE(PhoneCallStatus::active(u"In_Progress", std::nullopt));
}

TEST(PhoneCallRecords, OutcomeAndTitle)
{
    PhoneCallDetail d = detailWith(QStringLiteral("completed"));
    EXPECT_EQ(d.outcomeStatus(), "completed");
    // A disposition takes precedence over the status. The value "unknown" is turned into
    // "outcome_unknown" so that the label reads "Outcome unconfirmed"; passed on unchanged it
    // would fall through to "Ended".
    d.disposition = QStringLiteral("unknown");
    EXPECT_EQ(d.outcomeStatus(), "outcome_unknown");
    EXPECT_EQ(PhoneCallStatus::label(d.outcomeStatus()), "Outcome unconfirmed");
    d.disposition = QStringLiteral("no_answer");
    d.status = QStringLiteral("in_progress");
    EXPECT_EQ(d.outcomeStatus(), "no_answer");
    // A null QString inside the optional still counts as a present disposition, so the result is
    // empty text and not the in_progress status.
    d.disposition = QString();
    EXPECT_EQ(d.outcomeStatus(), "");

    struct Case {
        std::optional<QString> label, direction, from, to;
        const char* title;
    };
    // The label wins whenever it is present, even if empty. Without one, an inbound call shows the
    // caller's number and an outbound call the number dialled; an inbound call lacking from falls
    // back to to, and with no number at all the title is "Phone call".
    const std::vector<Case> titles{
        {QStringLiteral("Dentist"), QStringLiteral("inbound"), QStringLiteral("+1"), QStringLiteral("+2"), "Dentist"},
        {QString(), std::nullopt, std::nullopt, QStringLiteral("+2"), ""},
        {std::nullopt, QStringLiteral("inbound"), QStringLiteral("+1"), QStringLiteral("+2"), "+1"},
        {std::nullopt, QStringLiteral("outbound"), QStringLiteral("+1"), QStringLiteral("+2"), "+2"},
        {std::nullopt, QStringLiteral("inbound"), std::nullopt, QStringLiteral("+2"), "+2"},
        {std::nullopt, QStringLiteral("inbound"), std::nullopt, std::nullopt, "Phone call"},
    };
    for (const Case& c : titles) {
        PhoneCallDetail t = detailWith(QStringLiteral("completed"));
        t.recipientLabel = c.label;
        t.direction = c.direction;
        t.fromNumber = c.from;
        t.toNumber = c.to;
        EXPECT_EQ(t.title(), QLatin1StringView(c.title));
    }
}

TEST(PhoneCallRecords, OnlyPlainHttpsRecordingsArePlayable)
{
    const std::vector<std::pair<const char*, bool>> cases{
        {"https://cdn.example.com/r.mp3", true},
        {"http://cdn.example.com/r.mp3", false},
        {"HTTPS://cdn.example.com/r.mp3", false},
        {"ftp://cdn.example.com/r.mp3", false},
        {"https://user@cdn.example.com/r.mp3", false},
        {"https://user:pw@cdn.example.com/r.mp3", false},
        {"https:///r.mp3", false},
        {"https://cdn.example.com/a b", false},
        {"not a url", false},
    };
    for (const auto& [text, playable] : cases) {
        PhoneCallDetail d = detailWith(QStringLiteral("completed"));
        d.recordingURL = QString::fromLatin1(text);
        EXPECT_EQ(d.audioURL().has_value(), playable) << text;
    }
    EXPECT_FALSE(detailWith(QStringLiteral("completed")).audioURL());
}

TEST(PhoneCallRecords, RecordingCountsAsPreparedForTenMinutesAfterCompletion)
{
    const QDateTime completed(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc());
    PhoneCallDetail d = detailWith(QStringLiteral("completed"), QStringLiteral("2025-03-01T12:00:00Z"));
    // The window is 600 seconds with its end excluded: 599.9 seconds after completion still counts
    // as processing, exactly 600 no longer does.
    EXPECT_TRUE(d.isRecordingProcessing(completed.addMSecs(599900)));
    EXPECT_FALSE(d.isRecordingProcessing(completed.addSecs(600)));

    d.recordingURL = QStringLiteral("https://cdn.example.com/r.mp3");
    EXPECT_FALSE(d.isRecordingProcessing(completed.addSecs(30)));
    d.recordingURL = QStringLiteral("http://cdn.example.com/r.mp3"); // not playable: still waiting
    EXPECT_TRUE(d.isRecordingProcessing(completed.addSecs(30)));

    // Without a readable completion time there is no start for the window, so neither a missing
    // nor a garbled one counts as processing.
    EXPECT_FALSE(detailWith(QStringLiteral("completed")).isRecordingProcessing(completed));
    EXPECT_FALSE(detailWith(QStringLiteral("completed"), QStringLiteral("garbage")).isRecordingProcessing(completed));
}

TEST(PhoneCallRecords, DatesAndTranscriptOffsets)
{
    EXPECT_TRUE(PhoneCallStatus::date(QStringLiteral("2025-01-01T10:00:00Z")));
    EXPECT_EQ(PhoneCallStatus::date(QStringLiteral("2025-01-01T10:00:00.5Z"))->time().msec(), 500);
    // Noon at two hours ahead of UTC is 10:00 UTC, so both texts must give the same instant.
    EXPECT_EQ(PhoneCallStatus::date(QStringLiteral("2025-01-01T12:00:00+02:00")),
              PhoneCallStatus::date(QStringLiteral("2025-01-01T10:00:00Z")));
    // A date needs a time of day and a zone; a text lacking either gives no value instead of being
    // read as local time.
    EXPECT_FALSE(PhoneCallStatus::date(QStringLiteral("2025-01-01")));
    EXPECT_FALSE(PhoneCallStatus::date(QStringLiteral("2025-01-01T10:00:00")));
    EXPECT_FALSE(PhoneCallStatus::date(std::nullopt));

    const PhoneCallTurn later{"agent", "Hi", QStringLiteral("2025-01-01T10:00:05Z")};
    const PhoneCallTurn before{"agent", "Hi", QStringLiteral("2025-01-01T09:59:59Z")};
    PhoneCallDetail d = detailWith(QStringLiteral("in_progress"));
    d.startedAt = QStringLiteral("2025-01-01T10:00:00Z");
    // The turn at 10:00:05 lies 5 seconds after the start, beyond this duration of 4. That is
    // accepted while the call is in progress and refused below once the status is completed.
    d.durationSeconds = 4;
    EXPECT_EQ(d.seconds(later), 5.0); // no upper bound while live
    EXPECT_FALSE(d.seconds(before));
    d.status = QStringLiteral("completed");
    EXPECT_FALSE(d.seconds(later));
    // The upper bound is inclusive: an offset of 5 is kept when the duration is also 5.
    d.durationSeconds = 5;
    EXPECT_EQ(d.seconds(later), 5.0);
    // With no duration there is nothing to bound a finished call, so the offset stands.
    d.durationSeconds.reset();
    EXPECT_EQ(d.seconds(later), 5.0);
    EXPECT_FALSE(d.seconds(PhoneCallTurn{"agent", "Hi", std::nullopt}));
    // Offsets are measured from the start of the call, so without it even a turn with a good time
    // has none.
    d.startedAt.reset();
    EXPECT_FALSE(d.seconds(later));
}

TEST(PhoneCallRecords, DurationText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Fractions are cut off, not rounded, and minutes run on past the hour: 3725 seconds is 62
    // minutes and 5 seconds. Values above a day are held at 86400 seconds, shown as 1440:00, while
    // negative and non-finite values become 0:00.
    const std::vector<std::pair<double, const char*>> cases{
        {0, "0:00"},        {59.9, "0:59"}, {61, "1:01"},  {3725, "62:05"}, {100000, "1440:00"},
        {86401, "1440:00"}, {-5, "0:00"},   {nan, "0:00"}, {inf, "0:00"},   {-inf, "0:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(PhoneCallStatus::time(seconds), QLatin1StringView(text)) << seconds;
}

TEST(PhoneCallRecords, EnrichNeverLosesWhatIsShownNorRevivesAFinishedCall)
{
    PhoneCallDetail shown = detailWith(QStringLiteral("in_progress"));
    shown.recipientLabel = QStringLiteral("Dentist");
    shown.summary = QStringLiteral("So far");
    shown.recordingURL = QStringLiteral("https://cdn.example.com/r.mp3");
    shown.transcript = {{"agent", "a"}, {"user", "b"}};

    // This copy has a finished status, new details and a different label, but no summary or
    // recording and just one turn. Merging must take the status and details, keep the label
    // already shown and treat the gaps as no news.
    PhoneCallDetail newer = detailWith(QStringLiteral("completed"), QStringLiteral("2025-01-01T10:05:00Z"));
    newer.recipientLabel = QStringLiteral("Someone else");
    newer.disposition = QStringLiteral("busy");
    newer.durationSeconds = 12;
    newer.transcript = {{"agent", "a"}};
    shown.enrich(newer);
    EXPECT_EQ(shown.status, "completed");
    EXPECT_EQ(shown.completedAt, QStringLiteral("2025-01-01T10:05:00Z"));
    EXPECT_EQ(shown.disposition, QStringLiteral("busy"));
    EXPECT_EQ(shown.durationSeconds, 12.0);
    EXPECT_EQ(shown.summary, QStringLiteral("So far"));
    EXPECT_EQ(shown.recordingURL, QStringLiteral("https://cdn.example.com/r.mp3"));
    EXPECT_EQ(shown.recipientLabel, QStringLiteral("Dentist"));
    EXPECT_EQ(shown.transcript.size(), 2u); // the shorter list is ignored

    // A stale live copy never brings a finished call back.
    PhoneCallDetail stale = detailWith(QStringLiteral("ringing"));
    // The longer transcript is still taken from a copy whose status is refused, because turns and
    // status are merged by separate rules.
    stale.transcript = {{"agent", "a"}, {"user", "b"}, {"agent", "c"}};
    shown.enrich(stale);
    EXPECT_EQ(shown.status, "completed");
    EXPECT_EQ(shown.completedAt, QStringLiteral("2025-01-01T10:05:00Z"));
    EXPECT_EQ(shown.transcript.size(), 3u);

    // A live call takes a newer live status; an absent completion time keeps its own.
    PhoneCallDetail live = detailWith(QStringLiteral("ringing"));
    live.enrich(detailWith(QStringLiteral("in_progress")));
    EXPECT_EQ(live.status, "in_progress");
    EXPECT_FALSE(live.completedAt);
    // A finished call takes a later finished status.
    PhoneCallDetail done = detailWith(QStringLiteral("completed"), QStringLiteral("2025-01-01T10:05:00Z"));
    // The newer copy has no completion time, so the status moves to failed while the earlier time
    // stays.
    done.enrich(detailWith(QStringLiteral("failed")));
    EXPECT_EQ(done.status, "failed");
    EXPECT_EQ(done.completedAt, QStringLiteral("2025-01-01T10:05:00Z"));
}

TEST(PhoneCallRecords, TurnsCompareOnEveryFieldAndKnowTheAssistant)
{
    const PhoneCallTurn absent{"agent", "x", std::nullopt};
    // A null QString in the optional is a present but empty time, which must differ from no time
    // both in comparison and in hash.
    const PhoneCallTurn empty{"agent", "x", QString()};
    EXPECT_NE(absent, empty);
    EXPECT_NE(qHash(absent), qHash(empty));
    EXPECT_EQ(qHash(absent), qHash(PhoneCallTurn{"agent", "x", std::nullopt}));
    // Both "agent" and "assistant" mark the assistant's side, in exactly this case; "Agent" does
    // not.
    EXPECT_TRUE((PhoneCallTurn{"agent", ""}.isAssistant()));
    EXPECT_TRUE((PhoneCallTurn{"assistant", ""}.isAssistant()));
    EXPECT_FALSE((PhoneCallTurn{"Agent", ""}.isAssistant()));
    EXPECT_FALSE((PhoneCallTurn{"user", ""}.isAssistant()));
}

} // namespace
} // namespace tessary::test

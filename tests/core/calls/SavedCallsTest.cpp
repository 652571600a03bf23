/*
 * Checks the records behind the list of saved calls: pages of phone calls, and voice call
 * summaries with their details. JSON goes through json::decode, with tables for what must be
 * accepted or refused, and the labels derived from a phone call are tested on records built by
 * savedCall. The two kinds treat dates differently: a phone call's dates become QDateTime values,
 * so a bad one fails the decode, while a voice call's dates stay text.
 */
#include "TessaryCore/calls/NativeVoiceSummary.h"
#include "TessaryCore/calls/SavedPhoneCall.h"
#include "tests/core/conversation/ConversationFixtures.h"

#include <QTimeZone>

#include <limits>

namespace tessary::test {
namespace {

// Gives each call a creation time but no completion time or duration, so activity depends on the
// status until a test sets more.
SavedPhoneCall savedCall(QString status, std::optional<QString> disposition = std::nullopt)
{
    SavedPhoneCall call;
    call.callID = QStringLiteral("c1");
    call.status = std::move(status);
    call.disposition = std::move(disposition);
    call.createdAt = QDateTime(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc());
    return call;
}

TEST(SavedCalls, PhoneCallPagesDecodeStrictly)
{
    const auto page = json::decode<SavedPhoneCallPage>(QByteArray(R"({"has_more":true,"calls":[
        {"call_id":"c1","status":"completed","created_at":"2025-03-01T12:00:00.250Z","to_number":"+15550002",
         "summary":"Booked","duration_seconds":125.7,"completed_at":"2025-03-01T12:02:05Z","direction":"outbound",
         "from_number":null,"recipient_label":"Dentist","objective":"Book","disposition":"busy","extra":1}]})"));
    EXPECT_TRUE(page.hasMore);
    ASSERT_EQ(page.calls.size(), 1u);
    const SavedPhoneCall& call = page.calls[0];
    EXPECT_EQ(call.id(), "c1");
    EXPECT_EQ(call.createdAt, QDateTime(QDate(2025, 3, 1), QTime(12, 0, 0, 250), QTimeZone::utc()));
    EXPECT_EQ(call.completedAt, QDateTime(QDate(2025, 3, 1), QTime(12, 2, 5), QTimeZone::utc()));
    EXPECT_FALSE(call.fromNumber);
    EXPECT_EQ(call.disposition, QStringLiteral("busy"));
    // The label comes from duration_seconds, 125.7 cut to 2 minutes and 5 seconds. The gap between
    // the two timestamps is 124.75 seconds and would read 2:04.
    EXPECT_EQ(call.durationLabel(), QStringLiteral("2:05"));

    // A page decodes as a whole or not at all: one call without its required keys also discards
    // the good call beside it. An optional completed_at may be absent, but once present it must be
    // a full date, so "soon" fails the page.
    const std::vector<DecodeCase> cases{
        decodeCase<SavedPhoneCallPage>("no has_more", R"({"calls":[]})", false),
        decodeCase<SavedPhoneCallPage>("empty page", R"({"calls":[],"has_more":false})", true),
        decodeCase<SavedPhoneCallPage>(
            "no call_id", R"({"has_more":false,"calls":[{"status":"s","created_at":"2025-03-01T12:00:00Z"}]})", false),
        decodeCase<SavedPhoneCallPage>(
            "no status", R"({"has_more":false,"calls":[{"call_id":"c","created_at":"2025-03-01T12:00:00Z"}]})", false),
        decodeCase<SavedPhoneCallPage>("no created_at", R"({"has_more":false,"calls":[{"call_id":"c","status":"s"}]})",
                                       false),
        decodeCase<SavedPhoneCallPage>(
            "bare date", R"({"has_more":false,"calls":[{"call_id":"c","status":"s","created_at":"2025-03-01"}]})",
            false),
        decodeCase<SavedPhoneCallPage>(
            "date without zone",
            R"({"has_more":false,"calls":[{"call_id":"c","status":"s","created_at":"2025-03-01T12:00:00"}]})", false),
        decodeCase<SavedPhoneCallPage>(
            "bad completed_at",
            R"({"has_more":false,"calls":[{"call_id":"c","status":"s","created_at":"2025-03-01T12:00:00Z","completed_at":"soon"}]})",
            false),
        decodeCase<SavedPhoneCallPage>(
            "one good, one bad",
            R"({"has_more":false,"calls":[{"call_id":"c","status":"s","created_at":"2025-03-01T12:00:00Z"},{"call_id":"d"}]})",
            false),
    };
    expectDecodeTable(cases);
    // The first key read that fails is the one reported.
    EXPECT_EQ(decodeFailure<SavedPhoneCall>(R"({"summary":1,"call_id":2})")->left(7), "status:");
}

TEST(SavedCalls, StatusActivityAndDuration)
{
    // The label prefers the disposition, and "unknown" there means an unconfirmed outcome. The
    // same word as a status gets no such treatment, as the third check shows.
    EXPECT_EQ(savedCall("completed", QStringLiteral("unknown")).statusLabel(), "Outcome unconfirmed");
    EXPECT_EQ(savedCall("completed", QStringLiteral("busy")).statusLabel(), "Busy");
    EXPECT_EQ(savedCall("unknown").statusLabel(), "Ended"); // a status is never replaced
    EXPECT_EQ(savedCall("in-progress").statusLabel(), "Live call");

    EXPECT_TRUE(savedCall("in_progress").isActive());
    EXPECT_TRUE(savedCall("ringing").isActive());
    EXPECT_TRUE(savedCall("ringing", QStringLiteral("no_answer")).isActive()); // disposition plays no part
    EXPECT_FALSE(savedCall("IN_PROGRESS").isActive());
    EXPECT_FALSE(savedCall("completed").isActive());
    SavedPhoneCall done = savedCall("in_progress");
    // A completion time ends the activity even though the status still says in_progress.
    done.completedAt = done.createdAt;
    EXPECT_FALSE(done.isActive());

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Absent and non-finite durations have no label at all, unlike PhoneCallStatus::time, which
    // shows 0:00 for infinity and NaN. Finite values follow the same cutting and limits: -3 gives
    // 0:00 and 100000 gives 1440:00.
    const std::vector<std::pair<std::optional<double>, std::optional<QString>>> durations{
        {125.7, "2:05"},     {0, "0:00"},         {59.99, "0:59"},
        {-3, "0:00"},        {100000, "1440:00"}, {std::nullopt, std::nullopt},
        {inf, std::nullopt}, {nan, std::nullopt},
    };
    for (const auto& [seconds, label] : durations) {
        SavedPhoneCall call = savedCall("completed");
        call.durationSeconds = seconds;
        // The -1 is just what the failure message prints for an absent duration.
        EXPECT_EQ(call.durationLabel(), label) << seconds.value_or(-1);
    }
}

TEST(SavedCalls, VoiceSummariesAndDetails)
{
    // The first call has no ended_at and the page no next_cursor; both must stay absent instead of
    // failing the decode.
    const auto page = json::decode<NativeVoiceSummaryPage>(QByteArray(R"({"calls":[
        {"id":"v1","started_at":"2025-03-01T12:00:00Z","preview":"Hi","duration_seconds":12},
        {"id":"v2","started_at":"2025-03-01T11:00:00Z","ended_at":"2025-03-01T11:05:00Z"}]})"));
    ASSERT_EQ(page.calls.size(), 2u);
    EXPECT_FALSE(page.calls[0].ended_at); // still running
    EXPECT_EQ(page.calls[1].ended_at, QStringLiteral("2025-03-01T11:05:00Z"));
    EXPECT_FALSE(page.next_cursor); // the last page
    EXPECT_EQ(json::decode<NativeVoiceSummaryPage>(QByteArray(R"({"calls":[],"next_cursor":"n2"})")).next_cursor,
              QStringLiteral("n2"));

    // The start time "x" is accepted because it is kept as text and not parsed here.
    const auto detail = json::decode<NativeVoiceDetail>(QByteArray(R"({"id":"v1","started_at":"x",
        "transcript":[{"speaker":"user","text":"Hi"}],
        "shared_items":[{"type":"link","url":"https://example.com"}]})"));
    ASSERT_EQ(detail.transcript.size(), 1u);
    ASSERT_TRUE(detail.shared_items);
    EXPECT_EQ(detail.shared_items->at(0).url, QStringLiteral("https://example.com"));

    // A missing or null shared_items is fine, but the transcript is required even when it would be
    // empty.
    const std::vector<DecodeCase> cases{
        decodeCase<NativeVoiceSummary>("no started_at", R"({"id":"v"})", false),
        decodeCase<NativeVoiceSummaryPage>("no calls", R"({"next_cursor":"x"})", false),
        decodeCase<NativeVoiceDetail>("shared_items null",
                                      R"({"id":"v","started_at":"x","transcript":[],"shared_items":null})", true),
        decodeCase<NativeVoiceDetail>("no shared_items", R"({"id":"v","started_at":"x","transcript":[]})", true),
        decodeCase<NativeVoiceDetail>("no transcript", R"({"id":"v","started_at":"x"})", false),
    };
    expectDecodeTable(cases);
}

} // namespace
} // namespace tessary::test

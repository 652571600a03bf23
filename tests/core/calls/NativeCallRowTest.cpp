/*
 * Checks how saved phone calls and voice sessions become one list of rows, and how that list is
 * split into days. The helpers build minimal calls and summaries, which go through
 * `NativeCallRow::ordered`; the tests then mostly compare the ids that come out, since these show
 * both which rows were kept and in what order. `NativeCallDay::grouped` takes the already ordered
 * rows, so its expected days depend on that order too. Times are set in New York and the reference
 * time is passed in, which keeps the results free of the machine's own clock and zone.
 */
#include "TessaryCore/calls/NativeCallRow.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

const QTimeZone kZone(QByteArrayLiteral("America/New_York"));

// Days are in March 2025, where New York is five hours behind UTC until the clocks change on the
// 9th: `at(3, 10)` is 15:00 UTC.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute), kZone);
}

SavedPhoneCall phone(QString id, QDateTime created, QString status = QStringLiteral("completed"))
{
    SavedPhoneCall call;
    call.callID = std::move(id);
    call.status = std::move(status);
    call.createdAt = std::move(created);
    return call;
}

// Just the presence of `ended_at` matters to these tests, not its value. The fixed end lies before
// many of the start times used below, and such a session still counts as ended; with `ended` false
// the row is active and sorts ahead of the others.
NativeVoiceSummary voice(QString id, QString startedAt, std::optional<QString> preview = std::nullopt,
                         bool ended = true)
{
    NativeVoiceSummary summary;
    summary.id = std::move(id);
    summary.started_at = std::move(startedAt);
    summary.preview = std::move(preview);
    if (ended)
        summary.ended_at = QStringLiteral("2025-03-01T00:00:00Z");
    return summary;
}

std::vector<QString> ids(const std::vector<NativeCallRow>& rows)
{
    std::vector<QString> out;
    for (const NativeCallRow& row : rows)
        out.push_back(row.id);
    return out;
}

TEST(NativeCallRow, PhoneRowsTakeTheirTitleAndResult)
{
    struct Case {
        const char* what;
        // The rows below fill these by position, in the order label, direction, from, to,
        // disposition.
        std::optional<QString> label, direction, from, to, disposition;
        QString status;
        const char* title;
        const char* result;
    };
    // The title is the label if there is one, even an empty one, and otherwise the other party's
    // number: `from` for an inbound call, `to` for an outbound one. A known disposition overrides
    // the status, so `no-answer` on a `completed` inbound call reads "Missed". The same outcome on
    // an outbound call reads "No answer". Hyphen and underscore spellings both occur and must both
    // be understood.
    const std::vector<Case> cases{
        {"inbound caller", std::nullopt, "inbound", "+15550001", "+15550002", std::nullopt, "ringing", "+15550001",
         "Incoming call"},
        {"outbound number", std::nullopt, "outbound", "+15550001", "+15550002", std::nullopt, "completed", "+15550002",
         "Completed"},
        {"nothing known", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "failed",
         "Unknown caller", "Failed"},
        {"empty label", QString(), "inbound", "+15550001", "+15550002", std::nullopt, "completed", "", "Completed"},
        {"inbound missed by disposition", "Mom", "inbound", std::nullopt, std::nullopt, "no-answer", "completed", "Mom",
         "Missed"},
        {"inbound missed by status", std::nullopt, "inbound", "+1", std::nullopt, std::nullopt, "missed", "+1",
         "Missed"},
        {"outbound no answer", std::nullopt, "outbound", std::nullopt, "+2", std::nullopt, "no_answer", "+2",
         "No answer"},
        {"unknown disposition", std::nullopt, "outbound", std::nullopt, "+2", "unknown", "completed", "+2",
         "Outcome unconfirmed"},
        {"inbound live", std::nullopt, "inbound", "+1", std::nullopt, std::nullopt, "in_progress", "+1", "Live call"},
    };
    for (const Case& c : cases) {
        SavedPhoneCall call = phone(QStringLiteral("c"), at(1, 9));
        call.recipientLabel = c.label;
        call.direction = c.direction;
        call.fromNumber = c.from;
        call.toNumber = c.to;
        call.disposition = c.disposition;
        call.status = c.status;
        call.summary = QStringLiteral("s");
        call.durationSeconds = 3;
        const auto rows = NativeCallRow::ordered({call}, {}, QString(), QStringLiteral("Quibb"));
        // An assertion rather than an expectation, because the lines below index `rows[0]`.
        ASSERT_EQ(rows.size(), 1u) << c.what;
        EXPECT_EQ(rows[0].title, QLatin1StringView(c.title)) << c.what;
        EXPECT_EQ(rows[0].status, QLatin1StringView(c.result)) << c.what;
        EXPECT_EQ(rows[0].direction, c.direction) << c.what;
        EXPECT_EQ(rows[0].summary, QStringLiteral("s"));
        EXPECT_EQ(rows[0].duration, 3.0);
        // A phone row has no voice id, which tells it apart from a voice row.
        EXPECT_FALSE(rows[0].voiceID);
    }
}

TEST(NativeCallRow, VoiceRowsAreFilteredByNameAndPreview)
{
    // The three differ in more than their preview: v2 has no end and a fraction of a second in its
    // start, and v3 has a bare date. With no filter this gives v2 first as the active one, then
    // v1, then v3 as undated.
    const std::vector<NativeVoiceSummary> summaries{
        voice("v1", "2025-03-01T12:00:00Z", QStringLiteral("Booked the dentist")),
        voice("v2", "2025-03-01T11:00:00.5Z", std::nullopt, false),
        voice("v3", "2025-03-01", QStringLiteral("Café plans")),
    };
    struct Case {
        QString query;
        std::vector<QString> kept;
    };
    // The text searched is the assistant's name, a space and the preview, which is why "Quibb
    // Booked" matches across the join. Case is ignored, also for É, but accents count: "cafe" does
    // not find "Café". Filtering leaves the order of the remaining rows as it was.
    const std::vector<Case> cases{
        {"", {"voice:v2", "voice:v1", "voice:v3"}},
        {"qUIBB", {"voice:v2", "voice:v1", "voice:v3"}},
        {"DENTIST", {"voice:v1"}},
        {"cafe", {}},
        {"CAFÉ", {"voice:v3"}},
        {" ", {"voice:v2", "voice:v1", "voice:v3"}}, // the search text always holds a space
        {"Quibb Booked", {"voice:v1"}},
        {"nothing", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(NativeCallRow::ordered({}, summaries, c.query, QStringLiteral("Quibb"))), c.kept)
            << c.query.toStdString();

    const auto rows =
        NativeCallRow::ordered({phone("c1", at(1, 9))}, summaries, QStringLiteral("zzz"), QStringLiteral("Quibb"));
    EXPECT_EQ(ids(rows), (std::vector<QString>{"c1"})); // phone rows are never filtered

    const auto all = NativeCallRow::ordered({}, summaries, QString(), QStringLiteral("Quibb"));
    // The row id carries the prefix `voice:` while the voice id stays bare, so a phone call and a
    // session with the same id do not clash. The `.5` in the start time must survive as 500
    // milliseconds.
    EXPECT_EQ(all[0], (NativeCallRow{"voice:v2", QStringLiteral("v2"), "Quibb",
                                     QDateTime(QDate(2025, 3, 1), QTime(11, 0, 0, 500), QTimeZone::utc()), true,
                                     "In progress", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(all[1].status, "Completed");
    EXPECT_EQ(all[1].summary, QStringLiteral("Booked the dentist"));
    EXPECT_FALSE(all[2].date); // a bare date is no start time
}

TEST(NativeCallRow, ActiveFirstThenNewestThenById)
{
    // `old-live` leads although it is the oldest, because active rows come before any comparison
    // of times. `newest` follows at 11:00, and the three rows at 10:00 fall back to their ids,
    // where "A" sorts before "b" and "b" before "voice:x". The row without a readable start goes
    // last.
    const std::vector<SavedPhoneCall> calls{
        phone("b", at(3, 10)),
        phone("A", at(3, 10)),
        phone("old-live", at(1, 8), QStringLiteral("in_progress")),
        phone("newest", at(3, 11)),
    };
    const std::vector<NativeVoiceSummary> voices{
        voice("x", at(3, 10).toUTC().toString(Qt::ISODate)), // same time as "A" and "b"
        voice("undated", "yesterday"),
    };
    const auto rows = NativeCallRow::ordered(calls, voices, QString(), QStringLiteral("Quibb"));
    EXPECT_EQ(ids(rows), (std::vector<QString>{"old-live", "newest", "A", "b", "voice:x", "voice:undated"}));
    EXPECT_TRUE(NativeCallRow::ordered({}, {}, QString(), QStringLiteral("Quibb")).empty());

    // Both lists newest first, as they arrive: they interleave by time.
    const auto iso = [](const QDateTime& t) { return t.toUTC().toString(Qt::ISODate); };
    const auto merged = NativeCallRow::ordered({phone("p3", at(3, 9)), phone("p1", at(1, 9))},
                                               {voice("v4", iso(at(4, 9))), voice("v2", iso(at(2, 9)))}, QString(),
                                               QStringLiteral("Quibb"));
    EXPECT_EQ(ids(merged), (std::vector<QString>{"voice:v4", "p3", "voice:v2", "p1"}));
}

// Sources come newest first and merge in one pass; any other input takes the full order all the same.
TEST(NativeCallRow, InputOutOfOrderOrWithTiesOrdersAsAFullSortWould)
{
    const auto iso = [](const QDateTime& t) { return t.toUTC().toString(Qt::ISODate); };
    struct Case {
        const char* what;
        std::vector<SavedPhoneCall> calls;
        std::vector<NativeVoiceSummary> voices;
        std::vector<QString> expected;
    };
    // Each case breaks a different assumption of a plain two-way merge. Ties compare the full row
    // id, prefix included: "voice:x" comes before "w", whereas the bare "x" would come after it.
    // The session `run` started on the 1st but leads since it has not ended. Undated rows gather
    // at the end in order of id, so "voice:y" precedes "voice:z" although z was given first.
    const std::vector<Case> cases{
        {"both newest first",
         {phone("p3", at(3, 9)), phone("p1", at(1, 9))},
         {voice("v4", iso(at(4, 9))), voice("v2", iso(at(2, 9)))},
         {"voice:v4", "p3", "voice:v2", "p1"}},
        {"calls oldest first",
         {phone("p1", at(1, 9)), phone("p2", at(2, 9)), phone("p3", at(3, 9))},
         {voice("v2", iso(at(2, 10)))},
         {"p3", "voice:v2", "p2", "p1"}},
        {"voices out of order",
         {phone("p2", at(2, 9))},
         {voice("v1", iso(at(1, 9))), voice("v3", iso(at(3, 9))), voice("v2", iso(at(2, 12)))},
         {"voice:v3", "voice:v2", "p2", "voice:v1"}},
        {"ties within a source, ids out of order",
         {phone("b", at(2, 9)), phone("a", at(2, 9)), phone("c", at(1, 9))},
         {},
         {"a", "b", "c"}},
        {"ties across the sources go by id",
         {phone("w", at(2, 9)), phone("a", at(1, 9))},
         {voice("x", iso(at(2, 9))), voice("b", iso(at(1, 9)))},
         {"voice:x", "w", "a", "voice:b"}},
        {"a live call late in the list",
         {phone("p3", at(3, 9)), phone("live", at(1, 9), QStringLiteral("in_progress"))},
         {voice("v2", iso(at(2, 9)))},
         {"live", "p3", "voice:v2"}},
        {"a running voice among ended ones",
         {phone("p3", at(3, 9))},
         {voice("v4", iso(at(4, 9))), voice("run", iso(at(1, 9)), std::nullopt, false), voice("v2", iso(at(2, 9)))},
         {"voice:run", "voice:v4", "p3", "voice:v2"}},
        {"undated voices between dated ones",
         {phone("p1", at(1, 9))},
         {voice("v3", iso(at(3, 9))), voice("z", "soon"), voice("v2", iso(at(2, 9))), voice("y", "later")},
         {"voice:v3", "voice:v2", "p1", "voice:y", "voice:z"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ids(NativeCallRow::ordered(c.calls, c.voices, QString(), QStringLiteral("Quibb"))), c.expected)
            << c.what;
    }
}

TEST(NativeCallRow, IdsCompareByCodePoint)
{
    // U+FF21 sorts before U+1F600 by code point, after it by UTF-16 unit.
    const QString fullWidth = QString(QChar(0xFF21));
    // In UTF-16 this character is a surrogate pair starting with D83D, which is less than FF21.
    // The ordinary `QString` comparison would therefore put it first.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // The emoji is passed first, so merely keeping the input order for equal times would fail too.
    const auto rows = NativeCallRow::ordered({phone(emoji, at(1, 9)), phone(fullWidth, at(1, 9))}, {}, QString(),
                                             QStringLiteral("Quibb"));
    EXPECT_EQ(ids(rows), (std::vector<QString>{fullWidth, emoji}));
}

TEST(NativeCallDay, GroupsRowsIntoDaysOfTheGivenZone)
{
    const QDateTime now = at(3, 0, 30); // half past midnight in New York, 05:30 UTC
    // `late-last-night` is at 04:50 UTC on the 3rd, the same UTC date as `now`. Grouping by UTC
    // date would wrongly place it under "Today".
    const std::vector<SavedPhoneCall> calls{
        phone("live-last-week", at(1, 9), QStringLiteral("in_progress")),
        phone("today", at(3, 0, 10)),
        phone("late-last-night", at(2, 23, 50)),
        phone("two-days-ago", at(1, 12)),
        phone("last-week", QDateTime(QDate(2025, 2, 24), QTime(12, 0), kZone)),
    };
    // A date alone does not count as a start time, so this row ends up in the group without a day
    // even though the date could be read.
    const std::vector<NativeVoiceSummary> voices{voice("undated", "2025-03-02")};
    const auto rows = NativeCallRow::ordered(calls, voices, QString(), QStringLiteral("Quibb"));
    // The locale is passed explicitly because titles such as "Mar 1, 2025" depend on its date
    // format.
    const auto days = NativeCallDay::grouped(rows, now, kZone, QLocale(QLocale::English, QLocale::UnitedStates));

    std::vector<std::pair<QString, std::vector<QString>>> shown;
    for (const NativeCallDay& day : days)
        shown.emplace_back(day.title, ids(day.rows));
    // Days appear in the order of their first row, not by date. The live call heads the list, so
    // its day comes before "Today" and also takes in `two-days-ago` from further down.
    const std::vector<std::pair<QString, std::vector<QString>>> expected{
        {"Mar 1, 2025", {"live-last-week", "two-days-ago"}}, // gathered although other days lie between
        {"Today", {"today"}},
        {"Yesterday", {"late-last-night"}},
        {"Feb 24, 2025", {"last-week"}},
        {"Date unavailable", {"voice:undated"}},
    };
    EXPECT_EQ(shown, expected);
    // A day is identified by its midnight in the given zone; the group of undated rows has no id.
    EXPECT_EQ(days[0].id, QDateTime(QDate(2025, 3, 1), QTime(0, 0), kZone));
    EXPECT_FALSE(days.back().id);
    // No rows give no days at all, not an empty "Today".
    EXPECT_TRUE(NativeCallDay::grouped({}, now, kZone).empty());
}

// Rows come newest first, most on the day of the row before: a day's bounds are instants in the
// zone, so the day the clocks spring forward (23 hours in New York) keeps its rows and no more.
TEST(NativeCallDay, ADayShortenedByTheClockChangeHoldsItsOwnRows)
{
    // Late enough that none of the days below is today or yesterday, so each title is a date.
    const QDateTime now = at(12, 12);
    // March 9 starts at 05:00 UTC and ends 23 hours later, at 04:00 UTC on the 10th.
    // `after-midnight` is at 04:30 UTC, so adding a flat 24 hours to the start of the day would
    // pull it into March 9. `day-before`, at 04:59 UTC on the 9th, tests the other bound by one
    // minute.
    const std::vector<SavedPhoneCall> calls{
        phone("after-midnight", at(10, 0, 30)),  phone("late", at(9, 23, 30)),
        phone("after-the-change", at(9, 3, 30)), phone("before-the-change", at(9, 1, 30)),
        phone("day-before", at(8, 23, 59)),
    };
    std::vector<std::pair<QString, std::vector<QString>>> shown;
    for (const NativeCallDay& day :
         NativeCallDay::grouped(NativeCallRow::ordered(calls, {}, QString(), QStringLiteral("Quibb")), now, kZone,
                                QLocale(QLocale::English, QLocale::UnitedStates)))
        shown.emplace_back(day.title, ids(day.rows));
    const std::vector<std::pair<QString, std::vector<QString>>> expected{
        {"Mar 10, 2025", {"after-midnight"}},
        {"Mar 9, 2025", {"late", "after-the-change", "before-the-change"}},
        {"Mar 8, 2025", {"day-before"}},
    };
    EXPECT_EQ(shown, expected);
}

} // namespace
} // namespace tessary::test

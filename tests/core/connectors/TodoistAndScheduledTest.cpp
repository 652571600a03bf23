#include "TessaryCore/notes/TodoistRecords.h"
#include "TessaryCore/scheduled/ScheduledRecords.h"

#include "tests/support/Decodes.h"
#include "tests/support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessary;

namespace {

// This task leaves out labels, dueDate and isUncompletable and still decodes, which is what makes
// those keys optional. Its recurring value is false, so a table row that expects flag(false) says
// that the changed key did no harm.
const char* task = R"({"id":"t1","content":"Call Ana","description":"","projectId":"p1","priority":"p4",)"
                   R"("checked":false,"recurring":false})";

// The value is JSON text, not a plain string: "null" stores a JSON null, R"("p7")" stores a
// string, and a null pointer removes the key. A null value and a missing key are thus separate
// cases.
QByteArray withKey(const char* fixture, const char* key, const char* value)
{
    QJsonObject object = json::parse(QByteArray(fixture)).toObject();
    // Wrapping the value in a one-element array lets a bare scalar go through the document parser:
    // 1.5 becomes [1.5], and at(0) takes it out again.
    if (value)
        object.insert(QLatin1StringView(key), json::parse(QByteArray("[") + value + "]").toArray().at(0));
    else
        object.remove(QLatin1StringView(key));
    return json::toBytes(object);
}

using test::plainSpaces;

// The baseline for canComplete: an unchecked, non-recurring task with a known child count of 0 and
// nothing set in the remaining fields. Tests change one thing at a time from here.
NativeTodoistDetail completable()
{
    return NativeTodoistDetail{json::decode<NativeTodoistTask>(QByteArray(task)), 0, std::nullopt, std::nullopt,
                               std::nullopt};
}

} // namespace

TEST(NativeTodoist, RecordsDecodeStrictlyWithTheRecurringUnion)
{
    // Null, a number, an array and a missing key are refused for recurring, while an empty string
    // is a valid description. The priority rows show that decoding checks the type and not the
    // range: the string "p7" passes, the number 3 fails. An unknown key such as project_id is
    // ignored, and a null for the optional labels is accepted.
    const struct {
        const char* key;
        const char* value;
        std::optional<NativeTodoistRecurrence> recurring; // none: the task fails
    } cases[] = {
        {"recurring", "true", NativeTodoistRecurrence::flag(true)},
        {"recurring", "false", NativeTodoistRecurrence::flag(false)},
        {"recurring", R"("every monday")", NativeTodoistRecurrence::description("every monday")},
        {"recurring", R"("")", NativeTodoistRecurrence::description("")},
        {"recurring", "null", std::nullopt},
        {"recurring", "1", std::nullopt},
        {"recurring", "[]", std::nullopt},
        {"recurring", nullptr, std::nullopt},
        {"description", nullptr, std::nullopt},
        {"priority", "3", std::nullopt},
        {"priority", R"("p7")", NativeTodoistRecurrence::flag(false)},
        {"projectId", nullptr, std::nullopt},
        {"project_id", R"("p1")", NativeTodoistRecurrence::flag(false)},
        {"labels", "null", NativeTodoistRecurrence::flag(false)},
        {"labels", "[1]", std::nullopt},
        {"isUncompletable", R"("no")", std::nullopt},
        {"dueDate", "20250307", std::nullopt},
    };
    for (const auto& c : cases) {
        const QByteArray text = withKey(task, c.key, c.value);
        // A DecodeError is the one exception that counts as a refusal; another type would leave
        // the loop and fail the test. If decoding succeeds where the row expects none, the ASSERT
        // ends the test before the empty optional is read.
        try {
            const auto decoded = json::decode<NativeTodoistTask>(text);
            ASSERT_TRUE(c.recurring) << text.constData();
            EXPECT_EQ(decoded.recurring, *c.recurring) << text.constData();
        } catch (const json::DecodeError&) {
            EXPECT_FALSE(c.recurring) << text.constData();
        }
    }
    // Missing labels and an empty list stay apart: the first decodes to no value, the second to a
    // vector without elements.
    EXPECT_FALSE(json::decode<NativeTodoistTask>(QByteArray(task)).labels);
    EXPECT_EQ(json::decode<NativeTodoistTask>(withKey(task, "labels", "[]")).labels, std::vector<QString>{});

    const QByteArray page = QByteArray(R"({"tasks":[)") + task + R"(],"nextCursor":null,"hasMore":false})";
    EXPECT_FALSE(json::decode<NativeTodoistPage>(page).nextCursor);
    EXPECT_FALSE(test::decodes<NativeTodoistPage>(R"({"tasks":[]})"));
    // One bad task is enough to refuse the whole page; it is not dropped from the list.
    QByteArray brokenPage = page;
    brokenPage.replace(R"("recurring":false)", R"("recurring":null)");
    EXPECT_FALSE(test::decodes<NativeTodoistPage>(brokenPage.constData()));
    EXPECT_FALSE(test::decodes<NativeTodoistCatalog>(
        R"({"projects":[{"id":"p","name":"Inbox","isShared":false}],"filters":[]})"));
    EXPECT_TRUE(test::decodes<NativeTodoistCatalog>(
        R"({"projects":[{"id":"p","name":"Inbox","isShared":false,"inboxProject":true}],"filters":[{"id":"f","name":"n","query":"today"}]})"));

    // The child carries just id and content, which is too little, and that makes the whole detail
    // fail.
    const QByteArray detail =
        QByteArray(R"({"object":)") + task + R"(,"childCount":0,"children":[{"id":"c","content":"x"}]})";
    EXPECT_FALSE(test::decodes<NativeTodoistDetail>(detail.constData()));
    EXPECT_EQ(json::decode<NativeTodoistDetail>(QByteArray(R"({"object":)") + task + R"(,"childCount":0})").childCount,
              0);
    // A missing child count stays empty and does not become 0. The difference matters to
    // canComplete, which refuses an unknown count.
    EXPECT_FALSE(json::decode<NativeTodoistDetail>(QByteArray(R"({"object":)") + task + "}").childCount);

    // Compares bytes, so the key order and the lack of spaces are part of what is checked, and an
    // empty description is still written.
    EXPECT_EQ(json::encodeBytes(NativeTodoistEdit{"Call Ana", "", "p4"}),
              QByteArray(R"({"content":"Call Ana","description":"","priority":"p4"})"));
}

TEST(NativeTodoist, RepeatLabelsCompletionAndEdits)
{
    // Of the values here, flag(false) alone is non-recurring and has no label. An empty
    // description still repeats; it merely has no text to append.
    EXPECT_TRUE(NativeTodoistRecurrence::flag(false).isNonRecurring());
    EXPECT_FALSE(NativeTodoistRecurrence::flag(false).label());
    EXPECT_EQ(NativeTodoistRecurrence::flag(true).label(), QStringLiteral("Repeats"));
    EXPECT_EQ(NativeTodoistRecurrence::description("").label(), QStringLiteral("Repeats"));
    EXPECT_FALSE(NativeTodoistRecurrence::description("").isNonRecurring());
    EXPECT_EQ(NativeTodoistRecurrence::description("every day").label(), QStringLiteral("Repeats \u00B7 every day"));
    // The description is not trimmed: two spaces are not empty, so they follow the middle dot
    // unchanged.
    EXPECT_EQ(NativeTodoistRecurrence::description("  ").label(), QStringLiteral("Repeats \u00B7   "));

    EXPECT_TRUE(completable().canComplete());
    // Each entry breaks one condition. The childrenError entry sets a null QString, so the
    // presence of an error blocks completion even when its text is empty.
    const std::vector<std::function<void(NativeTodoistDetail&)>> blockers{
        [](NativeTodoistDetail& d) { d.childCount.reset(); },
        [](NativeTodoistDetail& d) { d.childCount = 2; },
        [](NativeTodoistDetail& d) { d.childrenError = QString(); },
        [](NativeTodoistDetail& d) { d.hasMoreChildren = true; },
        [](NativeTodoistDetail& d) { d.object.isUncompletable = true; },
        [](NativeTodoistDetail& d) { d.object.checked = true; },
        [](NativeTodoistDetail& d) { d.object.recurring = NativeTodoistRecurrence::description(""); },
        [](NativeTodoistDetail& d) { d.object.recurring = NativeTodoistRecurrence::flag(true); },
    };
    for (size_t i = 0; i < blockers.size(); ++i) {
        // A fresh detail for each blocker, otherwise the first change would keep blocking and hide
        // a later one that has no effect.
        NativeTodoistDetail d = completable();
        blockers[i](d);
        EXPECT_FALSE(d.canComplete()) << i;
    }
    // An explicit false in these optional fields behaves like no value.
    NativeTodoistDetail allowed = completable();
    allowed.hasMoreChildren = false;
    allowed.object.isUncompletable = false;
    EXPECT_TRUE(allowed.canComplete());

    // One character that takes two UTF-16 units. 250 of them make 500 units and pass, 251 make 502
    // and fail, so the content limit of 500 counts units and not visible characters.
    const QString astral = QString::fromUcs4(U"\U0001F600");
    // Length is measured before trimming: 499 letters and two spaces are 501 units and are
    // refused. Content of nothing but whitespace is refused too, including the em space U+2003. A
    // description may have 16000 units, and the priority must be exactly p1 to p4 in lower case.
    const struct {
        QString content, description, priority;
        bool valid;
    } edits[] = {
        {" \n\u2003", "", "p1", false},
        {"  Two words  ", "", "p2", true},
        {QString(500, u'a'), "", "p3", true},
        {QString(499, u'a') + QStringLiteral("  "), "", "p3", false},
        {astral.repeated(250), "", "p4", true},
        {astral.repeated(251), "", "p4", false},
        {"x", QString(16000, u'd'), "p4", true},
        {"x", QString(16001, u'd'), "p4", false},
        {"x", "", "P1", false},
        {"x", "", "p0", false},
        {"x", "", "p5", false},
        {"x", "", "1", false},
        {"x", "", "", false},
    };
    for (const auto& e : edits)
        EXPECT_EQ((NativeTodoistEdit{e.content, e.description, e.priority}).valid(), e.valid)
            << e.content.size() << " " << e.priority.toStdString();
}

TEST(NativeTodoistDate, DaysStayPutAndDateTimesFollowTheUser)
{
    // No date and an empty date differ: the first gets a text of its own, the second comes back
    // empty.
    EXPECT_EQ(NativeTodoistDate::label(std::nullopt), QStringLiteral("No date"));
    EXPECT_EQ(NativeTodoistDate::label(QString()), QString());
    // Text that is no real calendar day, or a date and time without an offset or without the T,
    // comes back unchanged. Without an offset there is no instant to convert.
    for (const char* asIs :
         {"2025-02-30", "2025-13-01", "07/03/2025", "2025-03-07T15:30:00", "2025-03-07 15:30:00Z", "soon"})
        EXPECT_EQ(NativeTodoistDate::label(QString::fromLatin1(asIs)), QString::fromLatin1(asIs)) << asIs;
    {
        test::ScopedLocale pinned("en_US", "America/Los_Angeles");
        // A bare day is not moved between zones. Read as midnight UTC it would turn into March 6
        // in Los Angeles.
        EXPECT_EQ(NativeTodoistDate::label(QStringLiteral("2025-03-07")), QStringLiteral("Mar 7, 2025"));
        // 15:30 UTC is 7:30 in Los Angeles, which is still on winter time (UTC-8) on this day.
        // Locale data may put a special space before AM, hence plainSpaces.
        EXPECT_EQ(plainSpaces(NativeTodoistDate::label(QStringLiteral("2025-03-07T15:30:00Z"))),
                  QStringLiteral("Mar 7, 2025, 7:30 AM"));
    }
    {
        test::ScopedLocale pinned("de_DE", "Europe/Berlin");
        EXPECT_EQ(NativeTodoistDate::label(QStringLiteral("2025-03-07")), QStringLiteral("07.03.2025"));
        EXPECT_EQ(NativeTodoistDate::label(QStringLiteral("2025-03-07T15:30:00Z")),
                  QStringLiteral("07.03.2025, 16:30"));
        // 15:30 at +02:00 is 13:30 UTC and so 14:30 in Berlin. The fraction of a second is
        // accepted and not shown.
        EXPECT_EQ(NativeTodoistDate::label(QStringLiteral("2025-03-07T15:30:00.250+02:00")),
                  QStringLiteral("07.03.2025, 14:30"));
    }
    {
        // At UTC+14 a local midnight is still the previous day in UTC, so this catches a shift in
        // the other direction.
        test::ScopedLocale pinned("ja_JP", "Pacific/Kiritimati");
        EXPECT_EQ(NativeTodoistDate::label(QStringLiteral("2025-03-07")), QStringLiteral("2025/03/07"));
    }
}

TEST(ScheduledTiming, SummaryRules)
{
    const auto summary = [](const char* type, std::optional<qint64> runAt, std::optional<QString> expression,
                            const char* zone = "UTC") {
        return plainSpaces(scheduledTimingSummary(
            ScheduledTiming{QString::fromLatin1(type), QString::fromLatin1(zone), runAt, std::move(expression)}));
    };
    // Minute and hour are added up as a time of day: 90 minutes past 1 gives 2:30, and hour 25
    // wraps to 1. Weekday lists keep their order, 0 to 6 get names, and 7 or a range like 0-6
    // stays as written. A restricted month or day of month, a step or range in the minutes, a
    // number too large or a field count other than five returns the expression itself.
    const struct {
        const char* expression;
        const char* text;
    } cron[] = {
        {"0 9 * * *", "Daily at 9:00 AM"},
        {"30 8 * * 1-5", "Weekdays at 8:30 AM"},
        {"30 8 * * 1,2,3,4,5", "Weekdays at 8:30 AM"},
        {"5 18 * * 1,3,5", "Mon, Wed, Fri at 6:05 PM"},
        {"5 18 * * 5,3,1", "Fri, Wed, Mon at 6:05 PM"},
        {"0 9 * * 0,7", "Sun, 7 at 9:00 AM"},
        {"0 9 * * 0-6", "0-6 at 9:00 AM"},
        {"  0   9 * *  *  ", "Daily at 9:00 AM"},
        {"0 25 * * *", "Daily at 1:00 AM"},
        {"90 1 * * *", "Daily at 2:30 AM"},
        {"+0 9 * * *", "Daily at 9:00 AM"},
        {"0 9 1 * *", "0 9 1 * *"},
        {"0 9 * 1 *", "0 9 * 1 *"},
        {"*/5 9 * * *", "*/5 9 * * *"},
        {"0-5 9 * * *", "0-5 9 * * *"},
        {"0 9 * *", "0 9 * *"},
        {"0 9 * * * *", "0 9 * * * *"},
        {"0 99999999999999999 * * *", "0 99999999999999999 * * *"},
        {"", ""},
    };
    for (const auto& c : cron)
        EXPECT_EQ(summary("periodic", std::nullopt, QString::fromLatin1(c.expression)), QString::fromLatin1(c.text))
            << c.expression;
    EXPECT_EQ(summary("periodic", std::nullopt, std::nullopt), QStringLiteral("Custom schedule"));
    // A one-time schedule without a run time falls back to its expression; with neither, the text
    // is "Custom schedule".
    EXPECT_EQ(summary("once", std::nullopt, QStringLiteral("0 9 * * *")), QStringLiteral("Daily at 9:00 AM"));
    // The type is compared with case, so "Once" does not use the run time.
    EXPECT_EQ(summary("Once", 1741190400, std::nullopt), QStringLiteral("Custom schedule"));
    EXPECT_EQ(summary("once", 1741190400, std::nullopt, "America/Los_Angeles"), QStringLiteral("Mar 5, 2025, 8:00 AM"));
    // 1741190400 is 16:00 UTC on March 5, 2025. An unknown zone falls back to that of the process,
    // so this line needs a process running in UTC; under Kiritimati below, the same instant reads
    // 06:00 on March 6.
    EXPECT_EQ(summary("once", 1741190400, std::nullopt, "Mars/Olympus"), QStringLiteral("Mar 5, 2025, 4:00 PM"));
    {
        test::ScopedLocale pinned("de_DE", "Pacific/Kiritimati");
        // Weekday names stay English while the time follows the locale, and the hour of the
        // expression is not converted to the local zone.
        EXPECT_EQ(summary("periodic", std::nullopt, QStringLiteral("5 18 * * 1,3,5")),
                  QStringLiteral("Mon, Wed, Fri at 18:05"));
        EXPECT_EQ(summary("once", 1741190400, std::nullopt, "Not/AZone"), QStringLiteral("06.03.2025, 06:00"));
    }
}

TEST(Schedule, RecordsLabelsAndHandOff)
{
    const char* schedule = R"({"id":"s1","name":"Digest","type":"once","status":"paused","run_at":1741190400,)"
                           R"("instructions":"Summarise","current_chat":false})";
    auto decoded = json::decode<NativeSchedule>(QByteArray(schedule));
    EXPECT_EQ(decoded.statusLabel(), QStringLiteral("Paused \u00B7 Earlier"));
    {
        test::ScopedLocale pinned("en_US", "America/Los_Angeles");
        EXPECT_EQ(plainSpaces(decoded.when()), QStringLiteral("Mar 5, 2025, 8:00 AM"));
    }
    for (const auto& [status, label] : std::vector<std::pair<const char*, const char*>>{
             {"active", "Active"}, {"completed", "Completed"}, {"Active", "Unavailable"}, {"gone", "Unavailable"}}) {
        // The status is matched with case, and an unknown one reads "Unavailable". With
        // current_chat true the "Earlier" suffix seen above is gone.
        decoded.status = QString::fromLatin1(status);
        decoded.current_chat = true;
        EXPECT_EQ(decoded.statusLabel(), QString::fromLatin1(label));
    }
    for (const char* bad : {R"({"items":[{"id":"s"}]})", R"({"items":null})"})
        EXPECT_FALSE(test::decodes<NativeSchedulePage>(bad)) << bad;
    // run_at must be a whole number, unlike scheduled_at of a run, which accepts 1.5 below.
    EXPECT_FALSE(test::decodes<NativeSchedule>(withKey(schedule, "run_at", "1.5").constData()));
    EXPECT_FALSE(test::decodes<NativeSchedule>(withKey(schedule, "current_chat", nullptr).constData()));

    const auto runs = json::decode<NativeScheduledRuns>(
        QByteArray(R"({"items":[{"id":"r","scheduled_at":1.5,"status":"cancelled"}]})"));
    EXPECT_DOUBLE_EQ(runs.items[0].scheduled_at, 1.5);
    // The wire spelling is "cancelled" and the label "Canceled". The spelling "canceled" is
    // unknown on the wire and, like an empty status, falls back to "Delivery pending".
    for (const auto& [status, label] :
         std::vector<std::pair<const char*, const char*>>{{"completed", "Delivered"},
                                                          {"queued", "Waiting"},
                                                          {"pending", "Waiting"},
                                                          {"skipped", "Skipped"},
                                                          {"failed", "Delivery failed"},
                                                          {"cancelled", "Canceled"},
                                                          {"canceled", "Delivery pending"},
                                                          {"", "Delivery pending"}})
        EXPECT_EQ((NativeScheduledRun{"r", 0, QString::fromLatin1(status)}).label(), QString::fromLatin1(label))
            << status;

    // Without a proposed timing the source reference carries none, so a reader can tell a plain
    // hand-off from a request to move the schedule.
    const QuibbHandoff plainHandoff = decoded.handoff();
    EXPECT_EQ(plainHandoff.title, QStringLiteral("Digest"));
    EXPECT_EQ(plainHandoff.question, QString());
    EXPECT_EQ(plainHandoff.behavior, QuibbHandoff::Behavior::attachToDraft);
    EXPECT_EQ(plainHandoff.source->source, QuibbSourceReference::Source::scheduled);
    EXPECT_FALSE(plainHandoff.source->timing);
    const ScheduledTiming proposed{"periodic", "Europe/Paris", std::nullopt, "0 9 * * *"};
    const QuibbHandoff moved = decoded.handoff(proposed);
    // The title joins the name, the timing summary and the zone with middle dots, while the
    // reference keeps the timing itself and the id of the schedule.
    EXPECT_EQ(plainSpaces(moved.title), QStringLiteral("Digest \u00B7 Daily at 9:00 AM \u00B7 Europe/Paris"));
    EXPECT_EQ(moved.source->timing, proposed);
    EXPECT_EQ(moved.source->id, QStringLiteral("s1"));
}

/*
 * Checks the rules for schedule timing without a server: how zones are named, listed and
 * recognised, and how ScheduledTimingStore turns picker choices into a handoff for the chat.
 * Device zone, locale and clock are passed in or pinned, so expected texts and instants don't
 * depend on the machine. The editor tests follow one path: fillFromJob loads an existing schedule
 * if there is one, setters stand for the user's choices, and continueStep either returns the
 * handoff or sets an error. An expression the pickers can't represent travels along that path
 * unchanged until a control is used.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/scheduled/ScheduledHistoryStore.h"
#include "TessaryCore/scheduled/ScheduledTimingStore.h"
#include "TessaryCore/scheduled/ScheduledTimeZoneList.h"
#include "TessaryCore/scheduled/ScheduledZoneLabel.h"
#include "tests/assistant/FakeAssistantClients.h"
#include "tests/support/ScopedLocale.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Cadence = ScheduledTimingStore::Cadence;

// A fixed device zone and locale. With no zone given, labels and new schedules fall back to it.
DeviceCalendar newYork()
{
    return DeviceCalendar{QTimeZone("America/New_York"), QLocale(QLocale::English, QLocale::UnitedStates)};
}

// The city is the last part of the identifier with underscores as spaces, so
// America/Argentina/Buenos_Aires gives Buenos Aires. With no identifier the device's zone is
// named, here New York.
TEST(ScheduledZoneLabel, NamesTheZoneGenericallyWithItsCityFirstWhenAsked)
{
    const struct {
        std::optional<QString> id;
        bool withCity;
        const char* label;
    } cases[] = {
        {QStringLiteral("Europe/Berlin"), true, "Berlin · Central European Time"},
        {QStringLiteral("Europe/Berlin"), false, "Central European Time"},
        {std::nullopt, true, "New York · Eastern Time"},
        {QStringLiteral("America/Argentina/Buenos_Aires"), true, "Buenos Aires · Argentina Time"},
        {QStringLiteral("UTC"), true, "UTC · Coordinated Universal Time"},
        // A zone the platform doesn't know stands in for its own name, and is shown once when it is its city.
        {QStringLiteral("Mars/Olympus"), true, "Olympus · Mars/Olympus"},
        {QStringLiteral("Mars/Olympus"), false, "Mars/Olympus"},
        {QStringLiteral("Nowhere"), true, "Nowhere"},
        {QStringLiteral(""), true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scheduledZoneLabel(c.id, c.withCity, newYork()), QString::fromUtf8(c.label))
            << c.id.value_or("(none)").toStdString();
    // Empty parts between, before and after the slashes are skipped, so the trailing slash doesn't
    // leave the city blank.
    EXPECT_EQ(scheduledZoneCity(QStringLiteral("//Asia//Ho_Chi_Minh/")), QStringLiteral("Ho Chi Minh"));
}

TEST(ScheduledTimeZoneList, ListsEachZoneOnceWithTheSelectionAndUTCSearchedByLabelOrIdentifier)
{
    // Berlin is given twice on purpose. Four distinct zones remain, and the selection and UTC
    // bring the list to six.
    const ScheduledTimeZoneList list({QStringLiteral("America/New_York"), QStringLiteral("Europe/Berlin"),
                                      QStringLiteral("Asia/Tokyo"), QStringLiteral("America/Los_Angeles"),
                                      QStringLiteral("Europe/Berlin")},
                                     newYork());
    const auto all = list.zones(QStringLiteral("Mars/Olympus"), QString());
    EXPECT_EQ(all.size(), 6u);
    // Order is by label, not identifier, and is compared by code point. Strictly less also means
    // that no label occurs twice.
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LT(list.label(all[i - 1]).toStdU32String(), list.label(all[i]).toStdU32String());
    EXPECT_NE(std::find(all.begin(), all.end(), QStringLiteral("UTC")), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), QStringLiteral("Mars/Olympus")), all.end());

    // The selection, UTC here, is added before the search and filtered like the rest, so it is
    // missing from results it doesn't match. Matching ignores case. Results keep label order,
    // which puts Los Angeles ahead of New York for "america/".
    const struct {
        const char* search;
        std::vector<QString> found;
    } searches[] = {
        {"new york", {QStringLiteral("America/New_York")}}, // the label's spaces
        {"New_York", {QStringLiteral("America/New_York")}}, // the identifier's underscore
        {"america/", {QStringLiteral("America/Los_Angeles"), QStringLiteral("America/New_York")}},
        {"BERLIN", {QStringLiteral("Europe/Berlin")}},
        {"pacific time", {QStringLiteral("America/Los_Angeles")}},
        {"  ", {}},
        {"Zulu", {}},
    };
    for (const auto& s : searches)
        EXPECT_EQ(list.zones(QStringLiteral("UTC"), QString::fromUtf8(s.search)), s.found) << s.search;

    // Every zone the platform knows is listed, each once.
    const ScheduledTimeZoneList platform(newYork());
    const auto known = platform.zones(QStringLiteral("Europe/Berlin"), QString());
    EXPECT_GT(known.size(), 300u);
    // A set drops duplicates, so equal sizes mean that no zone is listed twice.
    EXPECT_EQ(QSet<QString>(known.begin(), known.end()).size(), qsizetype(known.size()));
}

// Every reader of a schedule's zone asks the same question: is it a zone the platform knows, or only text
// that parses (as "ABC3" parses as UTC−3)? An unknown one is refused by the editor and read in the device's
// zone by the summary and the run history, and the label shows it as written.
TEST(ScheduledZones, AZoneIsOneThePlatformKnowsNotAnyTextThatParses)
{
    // scheduledTimingSummary takes no calendar, so the process's own zone is set to Tokyo as well.
    // The editor, history and label get the same zone through the tokyo calendar.
    ScopedLocale locale{"en_US", "Asia/Tokyo"};
    const DeviceCalendar tokyo{QTimeZone("Asia/Tokyo"), QLocale(QLocale::English, QLocale::UnitedStates)};
    ManualClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc())};
    FakeScheduledClient client;
    Session session;
    // Second 0 is midnight UTC, nine hours earlier than Tokyo's clock. Every unknown zone must
    // give this text, while a known one gives its own: Berlin, one hour ahead of UTC, reads 1:00
    // AM.
    const char* inTokyo = "Jan 1, 1970, 9:00 AM";
    const struct {
        QString id;
        bool known;
        const char* runAtZero; // the summary of a one-off and a run, both at 0 seconds
        // Null where the label should be the identifier itself, which saves writing out the 500
        // letters.
        const char* label;
    } cases[] = {
        {QStringLiteral("Europe/Berlin"), true, "Jan 1, 1970, 1:00 AM", "Central European Time"},
        // Other names the database keeps for a zone it lists.
        {QStringLiteral("US/Pacific"), true, "Dec 31, 1969, 4:00 PM", "Pacific Time"},
        {QStringLiteral("Etc/UTC"), true, "Jan 1, 1970, 12:00 AM", "Coordinated Universal Time"},
        // Text Qt reads as a rule: no offset, three hours behind, letters without end.
        {QStringLiteral("AAA"), false, inTokyo, "AAA"},
        {QStringLiteral("ABC3"), false, inTokyo, "ABC3"},
        {QString(500, u'A'), false, inTokyo, nullptr},
        {QStringLiteral("Mars/Olympus"), false, inTokyo, "Mars/Olympus"},
    };
    for (const auto& c : cases) {
        // Shortened so that the 500-letter identifier doesn't flood a failure message.
        const std::string id = c.id.left(20).toStdString();
        ScheduledTimingStore editor(std::nullopt, {}, clock, tokyo);
        editor.setTimezone(c.id);
        // A new editor is on the daily cadence, which needs neither a date nor days, so the zone
        // is the one thing that can be refused. The error is set by this call and has to be read
        // after it.
        EXPECT_EQ(editor.continueStep().has_value(), c.known) << id;
        EXPECT_EQ(editor.error().has_value(), !c.known) << id;

        const ScheduledTiming once{QStringLiteral("once"), c.id, 0, std::nullopt};
        EXPECT_EQ(plainSpaces(scheduledTimingSummary(once)), QString::fromUtf8(c.runAtZero)) << id;
        // Nothing is loaded: runTime formats the time it is given, so the history needs no runs
        // for this.
        const ScheduledHistoryStore history(client, QStringLiteral("s"), c.id, session.source(), tokyo);
        EXPECT_EQ(plainSpaces(history.runTime(0)), QString::fromUtf8(c.runAtZero)) << id;

        EXPECT_EQ(scheduledZoneLabel(c.id, false, tokyo), c.label ? QString::fromUtf8(c.label) : c.id) << id;
    }
}

class TimingEditor : public ::testing::Test {
protected:
    // Runs fillFromJob for new and existing schedules alike, so a test starts from the state an
    // opened editor shows.
    std::unique_ptr<ScheduledTimingStore> editor(std::optional<NativeSchedule> job = std::nullopt,
                                                 QString question = {})
    {
        auto made = std::make_unique<ScheduledTimingStore>(std::move(job), std::move(question), clock, newYork());
        made->fillFromJob();
        return made;
    }
    // Keeps two failures apart in the output: "(none)" when there is no handoff or it carries no
    // timing, and "-" when the timing has no expression, as with a one-time run.
    static QString expressionOf(const std::optional<QuibbHandoff>& handoff)
    {
        return handoff && handoff->source && handoff->source->timing ? handoff->source->timing->expression.value_or("-")
                                                                     : QStringLiteral("(none)");
    }

    ScopedLocale locale{"en_US"};
    // Noon UTC is 7:00 AM in New York on the same day, so "tomorrow" there is January 2, 2026.
    ManualClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc())};
};

TEST_F(TimingEditor, StartsDailyAtNineTomorrowInTheDeviceZone)
{
    auto model = editor();
    EXPECT_EQ(model->title(), QStringLiteral("Choose timing"));
    EXPECT_EQ(model->cadence(), Cadence::daily);
    EXPECT_EQ(model->pickerDate(), QDate(2026, 1, 2));
    EXPECT_EQ(model->pickerTime(), QTime(9, 0));
    EXPECT_EQ(model->timezone(), QStringLiteral("America/New_York"));
    EXPECT_EQ(plainSpaces(model->summary()), QStringLiteral("Daily at 9:00 AM"));
    EXPECT_EQ(model->footnote(), QStringLiteral("Next, describe the task in chat. You’ll review and send it there."));
    // Changing the cadence keeps the time and brings in the date the pickers already held.
    model->setCadence(Cadence::once);
    EXPECT_EQ(plainSpaces(model->summary()), QStringLiteral("Jan 2, 2026 at 9:00 AM"));
}

TEST_F(TimingEditor, BuildsTheFiveFieldExpressionOfEachCadence)
{
    auto model = editor();
    model->setPickerTime(QTime(17, 30));
    model->setDay(0, true); // days of another cadence don't reach weekdays
    model->setCadence(Cadence::weekdays);
    // Minute comes before hour, so 17:30 is written "30 17". Weekdays are written out as a list,
    // not as 1-5.
    EXPECT_EQ(expressionOf(model->continueStep()), QStringLiteral("30 17 * * 1,2,3,4,5"));
    model->setCadence(Cadence::daily);
    EXPECT_EQ(expressionOf(model->continueStep()), QStringLiteral("30 17 * * *"));

    auto selected = editor();
    selected->setCadence(Cadence::selected);
    // Set out of order to show that the days are kept sorted, both in the summary and in the
    // expression. Day 1 is Monday and 6 is Saturday.
    for (int day : {6, 1, 3})
        selected->setDay(day, true);
    EXPECT_EQ(plainSpaces(selected->summary()), QStringLiteral("Mon, Wed, Sat at 9:00 AM"));
    EXPECT_EQ(expressionOf(selected->continueStep()), QStringLiteral("0 9 * * 1,3,6"));

    // Weekly keeps one day: the lowest on switching, Monday from none; a tap moves it, a tap on it keeps it.
    auto weekly = editor();
    weekly->setCadence(Cadence::selected);
    weekly->setDay(5, true);
    weekly->setDay(3, true);
    // Days 3 and 5 were chosen, and the switch keeps 3, the lower one.
    weekly->setCadence(Cadence::weekly);
    EXPECT_EQ(weekly->days(), std::set<int>{3});
    weekly->setDay(3, false);
    EXPECT_EQ(weekly->days(), std::set<int>{3});
    weekly->setDay(4, true);
    EXPECT_EQ(expressionOf(weekly->continueStep()), QStringLiteral("0 9 * * 4"));
    auto fresh = editor();
    fresh->setCadence(Cadence::weekly);
    EXPECT_EQ(fresh->days(), std::set<int>{1});
}

// Each editor breaks one more rule than the cases after it need, so the error that comes back
// shows which check ran first.
TEST_F(TimingEditor, ChecksTheZoneFirstThenTheDateThenTheDays)
{
    auto unknown = editor();
    unknown->setCadence(Cadence::once);
    unknown->setPickerDate(QDate(2020, 1, 1)); // in the past as well
    unknown->setTimezone(QStringLiteral("Mars/Olympus"));
    EXPECT_FALSE(unknown->continueStep());
    EXPECT_EQ(unknown->error(), QString::fromUtf8(ScheduledTimingStore::zoneError));

    auto past = editor();
    past->setCadence(Cadence::once);
    past->setPickerDate(QDate(2026, 1, 1));
    // The clock stands at 12:00 UTC, 7:00 in New York, so the date is today and the time alone
    // puts the run in the past.
    past->setPickerTime(QTime(6, 59)); // 11:59 UTC, a minute ago
    EXPECT_FALSE(past->continueStep());
    EXPECT_EQ(past->error(), QString::fromUtf8(ScheduledTimingStore::dateError));

    auto noDays = editor();
    noDays->setCadence(Cadence::selected);
    EXPECT_FALSE(noDays->continueStep());
    EXPECT_EQ(noDays->error(), QString::fromUtf8(ScheduledTimingStore::daysError));
    noDays->setCadence(Cadence::daily);
    // The call succeeds while the old error is still there, so success has to be judged by the
    // returned handoff and not by error().
    EXPECT_TRUE(noDays->continueStep());
    EXPECT_EQ(noDays->error(), QString::fromUtf8(ScheduledTimingStore::daysError)); // never cleared
}

TEST_F(TimingEditor, AOneTimeRunIsComputedInTheChosenZoneAndMustExistThere)
{
    // Moves the clock back a year so that March 9, 2025 is still ahead and can't be refused as
    // past.
    clock.setNow(QDateTime(QDate(2025, 1, 1), QTime(12, 0), QTimeZone::utc()));
    // 02:30 on the morning New York's clocks jump to 03:00 does not exist there.
    auto gap = editor();
    gap->setCadence(Cadence::once);
    gap->setPickerDate(QDate(2025, 3, 9));
    gap->setPickerTime(QTime(2, 30));
    EXPECT_EQ(gap->pickerTime(), QTime(3, 0)); // the device's pickers move on to an existing time
    auto model = editor();
    model->setCadence(Cadence::once);
    model->setPickerDate(QDate(2025, 3, 9));
    model->setPickerTime(QTime(8, 0));
    // Changing the zone keeps the wall clock and moves the instant: 8:00 on March 9 is now meant
    // in Tokyo, which is 23:00 UTC on March 8. Converting the New York instant instead would give
    // another run_at.
    model->setTimezone(QStringLiteral("Asia/Tokyo"));
    const auto handoff = model->continueStep();
    ASSERT_TRUE(handoff);
    const ScheduledTiming timing = *handoff->source->timing;
    EXPECT_EQ(timing.type, QStringLiteral("once"));
    EXPECT_EQ(timing.run_at, QDateTime(QDate(2025, 3, 9), QTime(8, 0), QTimeZone("Asia/Tokyo")).toSecsSinceEpoch());
    EXPECT_FALSE(timing.expression);

    // The same wall clock chosen for New York while the device sits elsewhere.
    ScheduledTimingStore tokyo(
        std::nullopt, {}, clock,
        DeviceCalendar{QTimeZone("Asia/Tokyo"), QLocale(QLocale::English, QLocale::UnitedStates)});
    tokyo.setCadence(Cadence::once);
    tokyo.setPickerDate(QDate(2025, 3, 9));
    // Tokyo has no clock change, so the picker accepts 2:30. That the time is missing in New York
    // comes out in continueStep, which refuses it; 3:30 exists there and passes.
    tokyo.setPickerTime(QTime(2, 30));
    tokyo.setTimezone(QStringLiteral("America/New_York"));
    EXPECT_FALSE(tokyo.continueStep());
    EXPECT_EQ(tokyo.error(), QString::fromUtf8(ScheduledTimingStore::dateError));
    tokyo.setPickerTime(QTime(3, 30));
    ASSERT_TRUE(tokyo.continueStep());
}

TEST_F(TimingEditor, ReadsAnExistingExpressionAsFarAsItCan)
{
    // The days tell whether an expression was read at all. One that was read but yields no usable
    // day leaves {1}, as "0 7 * * *" does, while one that was not read leaves the set empty and
    // the time at 9:00. In "mon,3" the name is dropped and the single day left makes it weekly.
    const struct {
        const char* expression;
        Cadence cadence;
        std::set<int> days;
        QTime time;
    } cases[] = {
        {"15 6 * * 1-5", Cadence::weekdays, {1, 2, 3, 4, 5}, QTime(6, 15)},
        {"15 6 * * 1,2,3,4,5", Cadence::weekdays, {1, 2, 3, 4, 5}, QTime(6, 15)},
        {"15 6 * * 5,4,3,2,1", Cadence::selected, {1, 2, 3, 4, 5}, QTime(6, 15)},
        {"0 7 * * 5", Cadence::weekly, {5}, QTime(7, 0)},
        {"0 7 * * 1,3", Cadence::selected, {1, 3}, QTime(7, 0)},
        {"0 7 * * *", Cadence::daily, {1}, QTime(7, 0)},
        {"0 7 * * 7", Cadence::selected, {1}, QTime(7, 0)}, // no day 7
        {"0 7 * * 2-4", Cadence::selected, {1}, QTime(7, 0)}, // the only range read is 1-5
        {"0 7 * * mon,3", Cadence::weekly, {3}, QTime(7, 0)},
        {"0 7 15 * 2", Cadence::weekly, {2}, QTime(7, 0)}, // the day of month is not read
        {"  0   7 * *  2 ", Cadence::weekly, {2}, QTime(7, 0)},
        // Anything else changes nothing but the zone.
        {"", Cadence::daily, {}, QTime(9, 0)},
        {"0 0 7 * * 2", Cadence::daily, {}, QTime(9, 0)}, // with seconds
        {"*/15 * * * *", Cadence::daily, {}, QTime(9, 0)},
        {"0 7 * *", Cadence::daily, {}, QTime(9, 0)},
    };
    for (const auto& c : cases) {
        NativeSchedule job = schedule(QStringLiteral("s1"));
        job.expression = QString::fromUtf8(c.expression);
        job.timezone = QStringLiteral("Asia/Tokyo");
        auto model = editor(job);
        EXPECT_EQ(model->title(), QStringLiteral("Change timing"));
        EXPECT_EQ(model->cadence(), c.cadence) << c.expression;
        EXPECT_EQ(model->days(), c.days) << c.expression;
        EXPECT_EQ(model->pickerTime(), c.time) << c.expression;
        // The zone is taken over in every case, including those whose expression changes nothing.
        EXPECT_EQ(model->timezone(), QStringLiteral("Asia/Tokyo"));
    }
    NativeSchedule long500 = schedule(QStringLiteral("s2"));
    // One very long field instead of five, so nothing is read from it and the default cadence
    // stays.
    long500.expression = QString(500, u'9');
    EXPECT_EQ(editor(long500)->cadence(), Cadence::daily);
}

// Continuing without a change proposes the schedule's own timing, never the pickers' "Daily at 9:00".
TEST_F(TimingEditor, AnExpressionThePickersCannotShowIsKeptUntilAnotherTimingIsChosen)
{
    // An expression is kept when the pickers would lose part of it: "0 8 1 * *" runs on the first
    // of the month, yet its time alone would look like daily at 8:00. Differences in spacing or in
    // the order of the days lose nothing, so "0 7 * * 5,1" is not kept.
    const struct {
        const char* expression;
        bool kept;
    } cases[] = {
        {"*/15 * * * *", true}, {"0 8 1 * *", true},   {"0 9 * 6 *", true},        {"0 7 * * mon,3", true},
        {"0 7 * * 7", true},    {"0 25 * * *", true},  {"0 0 7 * * 2", true},      {"15 6 * * 1-5", false},
        {"0 7 * * 5,1", false}, {"30 7 * * *", false}, {"  0   7 * *  2 ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        NativeSchedule job = schedule(QStringLiteral("s1"));
        job.expression = QString::fromUtf8(c.expression);
        job.timezone = QStringLiteral("Asia/Tokyo");
        auto model = editor(job);
        EXPECT_EQ(model->keptExpression().has_value(), c.kept);
        // With nothing kept, the controls show exactly the values they hold.
        if (!c.kept) {
            EXPECT_EQ(model->shownCadence(), model->cadence());
            EXPECT_EQ(model->shownTime(), model->pickerTime());
            continue;
        }
        // The controls show no choice: what they read of the expression is not its timing.
        EXPECT_FALSE(model->shownCadence());
        EXPECT_FALSE(model->shownTime());
        EXPECT_FALSE(model->showsDays());
        EXPECT_FALSE(model->showsDate());
        // The top row reads the kept timing, as the schedule's own summary does.
        EXPECT_EQ(model->summary(), scheduledTimingSummary({QStringLiteral("periodic"), QStringLiteral("Asia/Tokyo"),
                                                            std::nullopt, QString::fromUtf8(c.expression)}));
        EXPECT_NE(plainSpaces(model->summary()), QStringLiteral("Daily at 9:00 AM"));
        EXPECT_EQ(expressionOf(model->continueStep()), QString::fromUtf8(c.expression));
        // Another zone keeps the expression; another time is a timing of the user's own.
        model->setTimezone(QStringLiteral("Europe/Berlin"));
        const auto moved = model->continueStep();
        EXPECT_EQ(expressionOf(moved), QString::fromUtf8(c.expression));
        EXPECT_EQ(moved->source->timing->timezone, QStringLiteral("Europe/Berlin"));
        // Choosing a time gives up the kept expression, and the shown values return to what the
        // pickers hold.
        model->setPickerTime(QTime(10, 30));
        EXPECT_FALSE(model->keptExpression());
        EXPECT_EQ(model->shownCadence(), model->cadence());
        EXPECT_EQ(model->shownTime(), QTime(10, 30));
        EXPECT_EQ(expressionOf(model->continueStep()).left(6), QStringLiteral("30 10 "));
    }
    // Each control is a choice: the cadence and a day as well.
    NativeSchedule job = schedule(QStringLiteral("s2"));
    job.expression = QStringLiteral("*/15 * * * *");
    auto cadence = editor(job);
    cadence->setCadence(Cadence::weekdays);
    EXPECT_EQ(expressionOf(cadence->continueStep()), QStringLiteral("0 9 * * 1,2,3,4,5"));
    // No cadence shows while the timing is kept, so the one the expression was read as is a choice too.
    auto read = editor(job);
    // Makes sure the next call sets the cadence it already has. A setter that returned early on an
    // equal value would leave the old expression in place.
    ASSERT_EQ(read->cadence(), Cadence::daily);
    read->setCadence(Cadence::daily);
    EXPECT_FALSE(read->keptExpression());
    EXPECT_EQ(read->shownCadence(), Cadence::daily);
    EXPECT_EQ(expressionOf(read->continueStep()), QStringLiteral("0 9 * * *"));
    auto day = editor(job);
    day->setDay(3, true);
    EXPECT_FALSE(day->keptExpression());
}

TEST_F(TimingEditor, AOneTimeScheduleShowsItsOwnWallClockAndHandsOffUnderItsName)
{
    NativeSchedule job = schedule(QStringLiteral("once-1"));
    job.type = QStringLiteral("once");
    // A one-time schedule is described by run_at, so the expression from the helper is removed.
    job.expression.reset();
    job.timezone = QStringLiteral("Europe/Berlin");
    job.run_at = QDateTime(QDate(2026, 3, 2), QTime(18, 45), QTimeZone("Europe/Berlin")).toSecsSinceEpoch();
    auto model = editor(job);
    EXPECT_EQ(model->cadence(), Cadence::once);
    EXPECT_EQ(model->pickerDate(), QDate(2026, 3, 2));
    // 18:45 in Berlin is 12:45 in New York, so this shows that the pickers are filled in the
    // schedule's zone and not the device's.
    EXPECT_EQ(model->pickerTime(), QTime(18, 45));
    model->setCadence(Cadence::weekdays);
    model->setPickerTime(QTime(9, 0));
    const auto handoff = model->continueStep();
    ASSERT_TRUE(handoff);
    EXPECT_EQ(plainSpaces(handoff->title), QStringLiteral("Schedule once-1 · Weekdays at 9:00 AM · Europe/Berlin"));
    // The identifier ties the handoff to the existing schedule, so the chat can tell a change from
    // a new schedule, which carries none.
    EXPECT_EQ(handoff->source->id, QStringLiteral("once-1"));
    EXPECT_EQ(handoff->source->timing->expression, QStringLiteral("0 9 * * 1,2,3,4,5"));
    // A change of timing is attached to the draft with no question of its own. An idea's question
    // is held for the chat instead, with its [task] placeholder passed on as written.
    EXPECT_EQ(handoff->behavior, QuibbHandoff::Behavior::attachToDraft);
    EXPECT_TRUE(handoff->question.isEmpty());

    // A new schedule with an idea's question holds the question for the chat.
    auto idea = editor(std::nullopt, QStringLiteral("Remind me to [task]."));
    EXPECT_EQ(idea->footnote(),
              QStringLiteral("Next, review the suggested task in chat. Nothing is scheduled until you send it."));
    const auto suggested = idea->continueStep();
    ASSERT_TRUE(suggested);
    EXPECT_EQ(suggested->question, QStringLiteral("Remind me to [task]."));
    EXPECT_EQ(suggested->behavior, QuibbHandoff::Behavior::holdQuestion);
    EXPECT_EQ(plainSpaces(suggested->title), QStringLiteral("Daily at 9:00 AM · America/New_York"));
    EXPECT_FALSE(suggested->source->id);
}

} // namespace
} // namespace tessary::test

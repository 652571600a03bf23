/*
 * Drives CalendarAgendaStore through a fake client whose answers the test releases by hand, then
 * checks the visible week, the calendar chooser and the load outcome. Each test starts a load,
 * inspects the state while the request is held, answers it and runs the task to its end. Calendars
 * and events load separately, and the outcome needs the calendar list as well. Results are tied to
 * the calendar, week and query they were asked for.
 */
#include "TessaryCore/google/CalendarAgendaStore.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Outcome = MiniAppLoadVisit::Outcome;

// Fixed zone and locale, so week bounds and titles come out alike on any machine.
const DeviceCalendar newYork{QTimeZone(QByteArrayLiteral("America/New_York")),
                             QLocale(QLocale::English, QLocale::UnitedStates)};

// The start may be a UTC timestamp, a bare date for an all-day event, or absent; the grouping test
// uses all three.
NativeCalendarEvent event(QString id, std::optional<QString> start, std::optional<QString> status = std::nullopt)
{
    NativeCalendarEvent e;
    e.id = std::move(id);
    e.start = std::move(start);
    e.status = std::move(status);
    return e;
}

NativeCalendarInfo calendar(QString id, QString role, bool primary = false, std::optional<QString> zone = std::nullopt)
{
    NativeCalendarInfo c;
    c.id = id;
    c.name = id + QStringLiteral(" cal");
    c.accessRole = std::move(role);
    c.primary = primary;
    c.timeZone = std::move(zone);
    return c;
}

// The client is declared before the agenda because members are built in order and the agenda is
// given the client. The session callback captures this, so the fixture must stay where it was
// built.
struct CalendarFixture {
    FakeGoogleClient client;
    std::optional<QString> session = QStringLiteral("tok");
    CalendarAgendaStore agenda{client, QStringLiteral("tok"), [this] { return session; },
                               QDateTime(QDate(2024, 3, 8), QTime(15, 0), newYork.zone), newYork};

    // Starting the load already files the request, so back() is the one just made. The task is run
    // only after the answer, since it could not finish while the request is held.
    void calendars(std::vector<NativeCalendarInfo> list)
    {
        auto task = agenda.loadCalendars();
        client.calendarLists.back().answer(std::move(list));
        runTask(std::move(task));
    }
    void week(std::vector<NativeCalendarEvent> events)
    {
        auto task = agenda.loadEvents();
        client.weeks.back().answer(std::move(events));
        runTask(std::move(task));
    }
};

TEST(CalendarAgenda, LoadsTheWeekGroupedByLocalDayWithoutCancelledEvents)
{
    CalendarFixture f;
    // The key joins the calendar id and the start of the week in UTC: midnight on 8 March in New
    // York is 05:00Z, although the store was given 15:00.
    EXPECT_EQ(f.agenda.loadKey(), QStringLiteral("primary2024-03-08T05:00:00Z"));
    auto events = f.agenda.loadEvents();
    EXPECT_TRUE(f.agenda.showsSkeleton());
    const auto& sent = f.client.weeks[0];
    EXPECT_EQ(sent.get<0>(), QStringLiteral("primary"));
    EXPECT_EQ(sent.get<1>(), QStringLiteral("2024-03-08T05:00:00Z"));
    // The end is midnight on 15 March, but at 04:00Z: daylight saving starts on the 10th, so these
    // seven local days last 167 hours.
    EXPECT_EQ(sent.get<2>(), QStringLiteral("2024-03-15T04:00:00Z"));
    EXPECT_EQ(sent.get<3>(), QString());
    f.client.weeks[0].answer({event("late", "2024-03-10T18:00:00Z"), event("gone", "2024-03-10T12:00:00Z", "cancelled"),
                              event("bday", "2024-03-10"), event("none", std::nullopt),
                              event("fri", "2024-03-09T03:30:00Z", "confirmed"),
                              event("early", "2024-03-10T13:00:00Z")});
    runTask(std::move(events));
    const auto sections = f.agenda.sections();
    // Six events give three sections: undated first, then 8 and 10 March. The cancelled event is
    // left out.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(CalendarAgendaStore::sectionTitle(sections[0].key, newYork), QStringLiteral("Date unavailable"));
    // 03:30 UTC on the 9th is the evening of the 8th in New York.
    EXPECT_EQ(sections[1].key, QStringLiteral("2024-03-08"));
    ASSERT_EQ(sections[2].events.size(), 3u);
    // The all-day event comes before the timed ones, which are sorted by start although "late" was
    // answered first.
    EXPECT_EQ(sections[2].events[0].id, QStringLiteral("bday"));
    EXPECT_EQ(sections[2].events[1].id, QStringLiteral("early"));
    EXPECT_EQ(CalendarAgendaStore::sectionTitle(sections[2].key, newYork), QStringLiteral("Mar 10, 2024"));
    EXPECT_EQ(f.agenda.outcome(), std::nullopt) << "no outcome before the calendar list finished";

    f.agenda.setInput(QStringLiteral("  dentist "));
    EXPECT_EQ(f.agenda.loadKey(), QStringLiteral("primary2024-03-08T05:00:00Z")) << "typing does not search";
    // Submitting turns the typed text into the query, trimmed, as the request below shows with
    // "dentist".
    f.agenda.submitSearch();
    EXPECT_TRUE(f.agenda.visibleEvents().empty()) << "a new key hides the old week at once";
    f.week({});
    EXPECT_EQ(f.client.weeks[1].get<3>(), QStringLiteral("dentist"));
    EXPECT_TRUE(f.agenda.showsEmpty());
    EXPECT_EQ(f.agenda.emptyTitle(), QStringLiteral("No matching events"));
    // Clearing the field drops the query at once, without another submit.
    f.agenda.setInput(QString());
    EXPECT_TRUE(f.agenda.query().isEmpty());
}

TEST(CalendarAgenda, EachLoadAndANewSearchResetTheRowsAndTypingLeavesThem)
{
    using Kind = RowChange::Kind;
    CalendarFixture f;
    // Keeps one inner vector per signal, so comparing the whole list checks how often rows were
    // announced as well as what changed.
    std::vector<std::vector<RowChange>> announced;
    QObject::connect(&f.agenda, &RowsNotifier::rowsChanged,
                     [&](const std::vector<RowChange>& changes) { announced.push_back(changes); });
    f.week({event("a", "2024-03-10T18:00:00Z"), event("b", "2024-03-10T19:00:00Z")});
    // One reset from row 0 with two rows, one for each event.
    EXPECT_EQ(announced, (std::vector<std::vector<RowChange>>{{{Kind::reset, 0, 2}}}));

    announced.clear();
    f.agenda.setInput(QStringLiteral("dent"));
    EXPECT_TRUE(announced.empty()) << "typing does not search";
    f.agenda.submitSearch();
    EXPECT_EQ(announced, (std::vector<std::vector<RowChange>>{{{Kind::reset, 0, 0}}})) << "the old week goes at once";
    f.week({event("d", "2024-03-10T18:00:00Z")});
    EXPECT_EQ(announced.back(), (std::vector<RowChange>{{Kind::reset, 0, 1}}));
}

TEST(CalendarAgenda, ChooserWritableAndHandOffFollowTheCalendarList)
{
    CalendarFixture f;
    EXPECT_EQ(f.agenda.newEventHandoff().title, QStringLiteral("Google Calendar"));
    f.calendars({calendar("me", "reader", true, QStringLiteral("America/New_York")),
                 calendar("team", "writerWithoutPrivateAccess"), calendar("odd", "freeBusyReader"),
                 calendar("home", "owner", false, QStringLiteral("Europe/London"))});
    // The default id "primary" stands for the entry flagged as primary, "me", whose role is
    // reader.
    EXPECT_FALSE(f.agenda.writable()) << "the primary calendar is read-only here";
    std::vector<QString> offered;
    for (const auto& c : f.agenda.offeredCalendars())
        offered.push_back(c.id);
    // Only calendars that can be written to are offered: "me" and the freeBusyReader one are
    // missing, while writerWithoutPrivateAccess counts as writable.
    EXPECT_EQ(offered, (std::vector<QString>{"team", "home"}));
    // The underscore of the zone name is shown as a space. The calendar's zone equals the
    // device's, so no second note follows.
    EXPECT_EQ(f.agenda.timeZoneNote(), QStringList{QStringLiteral("Event times shown in America/New York")});

    f.agenda.setCalendarID(QStringLiteral("team"));
    EXPECT_TRUE(f.agenda.writable());
    const auto h = f.agenda.newEventHandoff();
    EXPECT_EQ(h.title, QStringLiteral("team cal"));
    EXPECT_EQ(h.behavior, QuibbHandoff::Behavior::holdQuestion);
    EXPECT_EQ(h.source->calendarID, QStringLiteral("team"));
    f.agenda.setCalendarID(QStringLiteral("home"));
    // value(1) gives an empty string if the second note is missing, so the check fails without
    // indexing past the end.
    EXPECT_EQ(f.agenda.timeZoneNote().value(1), QStringLiteral("Calendar time zone: Europe/London"));

    // A failed list keeps the previous one.
    auto failed = f.agenda.loadCalendars();
    f.client.calendarLists[1].failStatus(500);
    runTask(std::move(failed));
    EXPECT_TRUE(f.agenda.calendarError());
    EXPECT_EQ(f.agenda.calendars().size(), 4u);
}

TEST(CalendarAgenda, StaleWeeksAndFailuresKeepTheShownWeek)
{
    CalendarFixture f;
    // Even an empty list completes the calendar load; without it the outcome below would still be
    // unset.
    f.calendars({});
    f.week({event("a", "2024-03-09T15:00:00Z")});
    EXPECT_EQ(f.agenda.outcome(), Outcome::ready);

    // The user moves on a week while the refresh runs; the old week's answer arrives last.
    auto refresh = f.agenda.loadEvents();
    f.agenda.setDay(f.agenda.day().addDays(7));
    auto next = f.agenda.loadEvents();
    // Index 0 was the first week, 1 is the refresh and 2 the moved week. Answering 2 before 1
    // makes the old reply arrive last.
    f.client.weeks[2].answer({event("b", "2024-03-16T15:00:00Z")});
    runTask(std::move(next));
    f.client.weeks[1].answer({event("stale", "2024-03-09T15:00:00Z")});
    runTask(std::move(refresh));
    ASSERT_EQ(f.agenda.visibleEvents().size(), 1u);
    EXPECT_EQ(f.agenda.visibleEvents()[0].id, QStringLiteral("b"));
    // Both loads have ended, and the stale one must not leave the loading flag set.
    EXPECT_FALSE(f.agenda.loading());

    auto failing = f.agenda.loadEvents();
    EXPECT_FALSE(f.agenda.showsSkeleton()) << "a refresh keeps its rows";
    f.client.weeks[3].failStatus(409);
    runTask(std::move(failing));
    EXPECT_EQ(f.agenda.visibleEvents().size(), 1u);
    // A failed refresh over rows that are still shown counts as partial, not ready.
    EXPECT_EQ(f.agenda.outcome(), Outcome::partial);
}

} // namespace
} // namespace tessary::test

/*
 * Tests the Quibb calendar below the user interface: the week window and its paged read, the
 * merging of pages, the store behind the week screen and the store behind one event. The fake
 * clients hold a request until the test answers or fails it, or answer at once from a pages
 * function, and ManualClock is moved by hand, so races, deadlines and day boundaries are played
 * out step by step. The stores ask for the session through a callback, so a test switches accounts
 * by assigning its own session variable.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/google/QuibbCalendarAgenda.h"
#include "TessaryCore/google/QuibbCalendarAgendaStore.h"
#include "TessaryCore/google/QuibbCalendarEventStore.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/google/FakeQuibbCalendar.h"
#include "tests/support/RunTask.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Content = QuibbCalendarAgendaStore::Content;
using Outcome = MiniAppLoadVisit::Outcome;

const DeviceCalendar nyAssistantCalendarModel{QTimeZone(QByteArrayLiteral("America/New_York")),
                                              QLocale(QLocale::English, QLocale::UnitedStates)};

// Minutes are fixed at 15, so hour 1 on March 10 is 01:15, before the clocks skip at 02:00, and
// hour 23 on March 16 is 23:15, still inside the Saturday that ends the week.
QDateTime local(int month, int day, int hour = 9)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, 15), nyAssistantCalendarModel.zone);
}

// By default a page is the last one, having no next token, and its recurring events reach to June,
// past the March weeks loaded here, so the coverage notice stays off unless a test asks for it.
QuibbCalendarPage page(std::vector<QuibbCalendarEvent> events, std::optional<QString> next = std::nullopt,
                       QString through = QStringLiteral("2024-06-01T00:00:00Z"))
{
    return QuibbCalendarPage{std::move(events), std::move(next), std::move(through)};
}

ServiceConnection connection(const char* status, std::optional<QString> account = std::nullopt)
{
    ServiceConnection c{QString::fromLatin1(status)};
    c.account = std::move(account);
    return c;
}

TEST(AssistantCalendarAgenda, WeekWindowIsLocalMidnightSevenCalendarDaysApart)
{
    struct Case {
        QDateTime day;
        const char* after;
        const char* before;
    };
    // US weeks start on Sunday; 2024-03-10 and 2024-11-03 change the clocks in New York.
    const Case cases[] = {
        {local(3, 6), "2024-03-03T05:00:00Z", "2024-03-10T05:00:00Z"},
        {local(3, 10, 1), "2024-03-10T05:00:00Z", "2024-03-17T04:00:00Z"},
        {local(3, 16, 23), "2024-03-10T05:00:00Z", "2024-03-17T04:00:00Z"},
        {local(11, 5), "2024-11-03T04:00:00Z", "2024-11-10T05:00:00Z"},
    };
    for (const Case& c : cases) {
        // Both bounds are local midnights, so the length in hours varies: the week of March 3 has
        // 168, that of March 10 has 167 (05:00Z to 04:00Z) and that of November 3 has 169 (04:00Z
        // to 05:00Z). Adding a fixed 168 hours would miss the last two.
        const auto [after, before] = QuibbCalendarAgenda::window(c.day, nyAssistantCalendarModel);
        EXPECT_EQ(after, QString::fromLatin1(c.after)) << c.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(before, QString::fromLatin1(c.before)) << c.day.toString(Qt::ISODate).toStdString();
    }
}

TEST(AssistantCalendarAgenda, FollowsEveryPageKeepingTheFirstOccurrenceOfAnEvent)
{
    FakeQuibbCalendar client;
    ManualClock clock;
    std::optional<QuibbCalendarAgenda> agenda;
    // The closure outlives its coroutine.
    const auto reader = [&]() -> QCoro::Task<> {
        agenda = co_await QuibbCalendarAgenda::read(client, local(3, 6), QStringLiteral("tok"), {}, clock,
                                                    nyAssistantCalendarModel);
    };
    // A QCoro task starts running when it is called, so the first request is already there on the
    // next line.
    auto read = reader();
    ASSERT_EQ(client.agendas.size(), 1u);
    EXPECT_FALSE(client.agendas[0].get<2>().has_value());
    EXPECT_EQ(client.agendas[0].get<3>(), QStringLiteral("tok"));
    client.agendas[0].answer(page({quibbEvent("a", {}, "A"), quibbEvent("b", {}, "First B")}, QStringLiteral("t1"),
                                  QStringLiteral("first")));
    ASSERT_TRUE(waitUntil([&] { return client.agendas.size() == 2; }));
    EXPECT_EQ(client.agendas[1].get<2>(), QStringLiteral("t1"));
    // Repeats "b" and ends with a token that is present but empty. The merged list is a, b, c with
    // the first b kept, while recurringThrough comes from this last page and not from the first.
    client.agendas[1].answer(
        page({quibbEvent("b", {}, "Second B"), quibbEvent("c", {}, "C")}, QString(), QStringLiteral("last")));
    ASSERT_TRUE(waitUntil([&] { return agenda.has_value(); }));
    ASSERT_EQ(agenda->events.size(), 3u);
    EXPECT_EQ(agenda->events[1].title, QStringLiteral("First B"));
    EXPECT_EQ(agenda->events[2].eventID, QStringLiteral("c"));
    EXPECT_EQ(agenda->recurringThrough, QStringLiteral("last")) << "an empty token ends the read like none";
}

TEST(AssistantCalendarAgenda, RepeatedEndlessTimedOutOrCancelledPagingFails)
{
    ManualClock clock;
    const auto invalid = [](const std::exception_ptr& e) {
        try {
            std::rethrow_exception(e);
        } catch (const APIError& error) {
            return error.kind() == APIError::Kind::invalidURL;
        } catch (...) {
            return false;
        }
    };
    // Hands the failure back as a value; a read that succeeds gives a null pointer, which counts
    // as false in the checks below.
    const auto run = [&](FakeQuibbCalendar& client, CancellationToken cancel = {}) {
        try {
            runTask(QuibbCalendarAgenda::read(client, local(3, 6), QStringLiteral("tok"), cancel, clock,
                                              nyAssistantCalendarModel));
        } catch (...) {
            return std::current_exception();
        }
        return std::exception_ptr();
    };

    FakeQuibbCalendar repeated;
    // Page one gives "same"; page two, asked for with "same", gives it again and the read stops
    // there.
    repeated.pages = [](const std::optional<QString>&) { return page({quibbEvent("a", {})}, QStringLiteral("same")); };
    EXPECT_TRUE(invalid(run(repeated)));
    EXPECT_EQ(repeated.answered, 2) << "the second page repeats the token";

    FakeQuibbCalendar endless;
    int n = 0;
    // Counts up t1, t2, t3 and so on, so no token repeats and only the limit on pages can end the
    // read.
    endless.pages = [&](const std::optional<QString>&) { return page({}, QStringLiteral("t%1").arg(++n)); };
    EXPECT_TRUE(invalid(run(endless)));
    EXPECT_EQ(endless.answered, 100) << "the hundredth distinct token ends it";

    FakeQuibbCalendar slow;
    slow.pages = [&](const std::optional<QString>&) {
        // The whole deadline passes while the first page is being answered. A deadline counted
        // afresh for each page would let the second one be asked for.
        clock.advance(QuibbCalendarAgenda::readDeadline);
        return page({}, QStringLiteral("next"));
    };
    EXPECT_TRUE(run(slow));
    EXPECT_EQ(slow.answered, 1) << "the week's deadline covers all of its pages";

    FakeQuibbCalendar cancelled;
    CancellationToken cancel;
    cancelled.pages = [&](const std::optional<QString>&) {
        // Cancels from inside the first answer, which still names a next page, so a read that
        // didn't look at the token would go on. run() takes the token by value, and the
        // cancellation reaches its copy too.
        cancel.cancel();
        return page({}, QStringLiteral("next"));
    };
    EXPECT_TRUE(run(cancelled, cancel));
    EXPECT_EQ(cancelled.answered, 1) << "nothing is asked after cancellation";
}

TEST(AssistantCalendarMerge, KeepsOrderAndDropsRepeatsAcrossPages)
{
    QuibbCalendarMerge merge;
    // One repeat lies within a page (x) and one across pages (y), and both are dropped. The kept x
    // is the one without a title, so a later copy doesn't fill in the fields of an earlier one.
    merge.add({quibbEvent("x", {}), quibbEvent("y", {}), quibbEvent("x", {}, "again")});
    merge.add({quibbEvent("y", {}), quibbEvent("z", {})});
    const auto events = merge.take();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].eventID, QStringLiteral("x"));
    EXPECT_FALSE(events[0].title.has_value());
    EXPECT_EQ(events[2].eventID, QStringLiteral("z"));
}

class AssistantCalendarScreen : public ::testing::Test {
protected:
    FakeQuibbCalendar client;
    FakeConnectionStatusClient connections;
    // Wednesday 2024-03-06, 09:15 in New York.
    ManualClock clock{QDateTime(QDate(2024, 3, 6), QTime(14, 15), QTimeZone::utc())};
    std::optional<QString> session = QStringLiteral("tok");
    // Built from the members above, so it has to stay declared after them: they then exist before
    // it and outlive it.
    QuibbCalendarAgendaStore model{client, connections, [this] { return session; }, clock, nyAssistantCalendarModel};

    void TearDown() override
    {
        // Ends the requests a test left open while the model and the fakes still exist, then runs
        // the events this queues, so that no load is still waiting when the members are destroyed.
        failUnanswered(client.agendas);
        failUnanswered(connections.checks);
        QCoreApplication::processEvents();
    }

    // Starts a load and answers the connection "connected" and the agenda with one page.
    void loadWeek(std::vector<QuibbCalendarEvent> events, QString through = QStringLiteral("2024-06-01T00:00:00Z"))
    {
        // Counted beforehand so that the helper also works for a later load, where it must see
        // exactly one more request of each kind.
        const size_t checks = connections.checks.size();
        const size_t agendas = client.agendas.size();
        model.load();
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs the
        // function to return void.
        ASSERT_EQ(connections.checks.size(), checks + 1);
        connections.checks.back().answer(connection("connected", QStringLiteral("quibb@agentmail.example")));
        // The agenda is asked for only after the connection has answered, so the request appears
        // some time after that answer.
        ASSERT_TRUE(waitUntil([&] { return client.agendas.size() == agendas + 1; }));
        client.agendas.back().answer(page(std::move(events), std::nullopt, std::move(through)));
        ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    }
    QStringList visibleIDs() const
    {
        QStringList out;
        for (const QuibbCalendarEvent* e : model.visibleEvents())
            out << e->eventID;
        return out;
    }
};

TEST_F(AssistantCalendarScreen, ChecksTheConnectionThenLoadsTheWeekAndDropsAnswersOfAnOlderWeek)
{
    // True before any load has started, so a new screen shows loading and not an empty week.
    EXPECT_TRUE(model.loading());
    EXPECT_EQ(model.content(), Content::loading);
    // The token followed by the start of the week, so the key changes when either the account or
    // the week does.
    EXPECT_EQ(model.loadKey(), QStringLiteral("tok2024-03-03T05:00:00Z"));
    model.load();
    ASSERT_EQ(connections.checks.size(), 1u);
    EXPECT_EQ(connections.checks[0].get<0>(), QStringLiteral("agentmail"));
    connections.checks[0].answer(connection("connected"));
    ASSERT_TRUE(waitUntil([&] { return client.agendas.size() == 1; }));
    EXPECT_EQ(client.agendas[0].get<0>(), QStringLiteral("2024-03-03T05:00:00Z"));

    // The user moves a week on while the first week is in flight; the newer load answers first.
    model.setDay(local(3, 13));
    model.load();
    // The first week's agenda request is still open here; this check belongs to the second load.
    connections.checks[1].answer(connection("connected"));
    ASSERT_TRUE(waitUntil([&] { return client.agendas.size() == 2; }));
    EXPECT_EQ(client.agendas[1].get<1>(), QStringLiteral("2024-03-17T04:00:00Z"));
    client.agendas[1].answer(page({quibbEvent("new", "2024-03-13T15:00:00Z")}));
    ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    // The older load ends last and with an error. Neither its rows nor its failure may touch the
    // newer week.
    client.agendas[0].fail(APIError::httpError(500, {}));
    QCoreApplication::processEvents();
    EXPECT_EQ(visibleIDs(), QStringList{QStringLiteral("new")});
    EXPECT_FALSE(model.error()) << "a stale failure sets nothing";
    EXPECT_FALSE(model.loading());
    EXPECT_EQ(model.outcome(), Outcome::ready);
    EXPECT_EQ(model.content(), Content::week);

    // Back to the old week: its events are not on screen until it loads again.
    model.setDay(local(3, 6));
    // The week of March 3 was never filled. It shows no events, but it isn't reported as empty
    // either, since nothing is known about it yet.
    EXPECT_TRUE(model.visibleEvents().empty());
    EXPECT_FALSE(model.showsEmpty());
}

TEST_F(AssistantCalendarScreen, AConnectionThatIsNotConnectedClearsTheWeekWithoutAnAgendaRequest)
{
    // Starts from a week with an event, so that the clearing can be seen.
    loadWeek({quibbEvent("a", "2024-03-06T15:00:00Z")});
    struct Case {
        const char* status;
        Content content;
    };
    for (const Case& c : {Case{"unavailable", Content::unavailable}, Case{"disconnected", Content::setup},
                          Case{"reconnect_required", Content::setup}}) {
        model.load();
        connections.checks.back().answer(connection(c.status));
        ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
        // Still the one request made by loadWeek: a refused connection stops the load before the
        // agenda.
        EXPECT_EQ(client.agendas.size(), 1u) << c.status;
        EXPECT_TRUE(model.visibleEvents().empty());
        EXPECT_FALSE(model.loadedKey().has_value());
        EXPECT_FALSE(model.error());
        EXPECT_EQ(model.content(), c.content) << c.status;
        EXPECT_EQ(model.outcome(), Outcome::accessRequired);
        EXPECT_FALSE(model.showsNewEvent());
    }
}

TEST_F(AssistantCalendarScreen, FailuresKeepTheWeekAndAccountSwitchesDropAnswers)
{
    // A first load that fails fills the page with the failure block.
    model.load();
    connections.checks[0].fail(APIError::httpError(502, {}));
    ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    EXPECT_TRUE(model.error());
    EXPECT_EQ(model.content(), Content::failure);
    EXPECT_EQ(model.outcome(), Outcome::error);

    loadWeek({quibbEvent("a", "2024-03-06T15:00:00Z")});
    EXPECT_FALSE(model.error()) << "a load clears the failure when it starts";
    // A failed refresh keeps the week and adds the notice.
    model.load();
    connections.checks.back().answer(connection("connected"));
    // One request is from loadWeek and one from this refresh. The very first load failed at the
    // connection check and never got as far as the agenda.
    ASSERT_TRUE(waitUntil([&] { return client.agendas.size() == 2; }));
    EXPECT_FALSE(model.showsLoadingRow()) << "a reload of the week on screen keeps its rows";
    client.agendas.back().fail(APIError::decodingError({}));
    ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    EXPECT_TRUE(model.error());
    EXPECT_EQ(visibleIDs(), QStringList{QStringLiteral("a")});
    // Partial and not error, because the rows of the earlier load are still shown beside the
    // failure. With no rows, the first failure above gave error.
    EXPECT_EQ(model.outcome(), Outcome::partial);

    // Another account signs in while a load waits: its answer and its failure are dropped.
    model.load();
    session = QStringLiteral("other");
    model.sessionChanged();
    EXPECT_TRUE(model.visibleEvents().empty()) << "the week belongs to the old account";
    // This is the check sent for "tok", failing after "other" has signed in.
    connections.checks.back().fail(APIError::networkError({}));
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.error()) << "the old account's failure shows nothing";
    EXPECT_FALSE(model.loading()) << "the load that owns the request still ends the indicator";

    // Without a token nothing is sent.
    session.reset();
    const size_t checks = connections.checks.size();
    model.load();
    EXPECT_EQ(connections.checks.size(), checks);
}

TEST_F(AssistantCalendarScreen, FiltersByModeAndSearchAndWordsTheEmptyWeek)
{
    QuibbCalendarEvent cancelled = quibbEvent("cancelled", "2024-03-06T15:00:00Z", "Dentist");
    // Hidden in every case below, even when the search is for its own title.
    cancelled.status = QStringLiteral("cancelled");
    QuibbCalendarEvent invitation = quibbEvent("invite", "2024-03-06T16:00:00Z", "Planning");
    // The invitations mode lists events that still need an answer, so the accepted lunch below is
    // not among them.
    invitation.responseStatus = QStringLiteral("needs_action");
    QuibbCalendarEvent cafe = quibbEvent("cafe", "2024-03-07T16:00:00Z", "Lunch");
    cafe.location = QStringLiteral("Café Lumen");
    // Present only in the description, which the search doesn't cover: "notes" finds nothing.
    cafe.description = QStringLiteral("Planning notes");
    cafe.responseStatus = QStringLiteral("accepted");
    // Has no title, yet "titled ev" finds it. The id has no space in it, so the match is with the
    // fallback title shown in place of a missing one.
    QuibbCalendarEvent untitled = quibbEvent("untitled", "2024-03-08T16:00:00Z");
    loadWeek({cancelled, invitation, cafe, untitled});

    struct Case {
        bool invitations;
        const char* search;
        QStringList ids;
        const char* empty;
    };
    const Case cases[] = {
        {false, "", {"invite", "cafe", "untitled"}, "No events this week."},
        {true, "", {"invite"}, "No invitations this week."},
        {false, " ", {"invite", "cafe", "untitled"}, "No matching events."},
        {false, "CAFÉ", {"cafe"}, "No matching events."},
        {false, "cafe", {}, "No matching events."},
        {false, "titled ev", {"untitled"}, "No matching events."},
        {false, "notes", {}, "No matching events."},
        {false, "dentist", {}, "No matching events."},
        {true, "lunch", {}, "No matching invitations."},
    };
    for (const Case& c : cases) {
        model.setInvitationsOnly(c.invitations);
        // Read as UTF-8 because of the É. Letter case is ignored, so "CAFÉ" finds "Café Lumen",
        // but accents count, so "cafe" doesn't.
        model.setSearch(QString::fromUtf8(c.search));
        EXPECT_EQ(visibleIDs(), c.ids) << c.search;
        EXPECT_EQ(model.showsEmpty(), c.ids.isEmpty()) << c.search;
        // Checked also when rows are shown, as the wording depends on mode and search alone. A
        // single space filters nothing out but still counts as a search, so it gives "No matching
        // events."
        EXPECT_EQ(model.emptyText(), QString::fromLatin1(c.empty)) << c.search;
    }
    EXPECT_EQ(client.agendas.size(), 1u) << "mode and search never ask the backend";
}

TEST_F(AssistantCalendarScreen, GroupsByLocalDayFromTheWeeksFirstDay)
{
    QuibbCalendarEvent trip;
    trip.eventID = QStringLiteral("trip");
    trip.allDay = true;
    // It runs into the week that starts on Sunday March 3, so it is listed under that Sunday and
    // not under a day before the week.
    trip.start = QStringLiteral("2024-03-01"); // the Friday before the week
    trip.end = QStringLiteral("2024-03-04");
    QuibbCalendarEvent impossible;
    impossible.eventID = QStringLiteral("feb30");
    impossible.allDay = true;
    // February 30 doesn't exist, so the event has no day to be listed under.
    impossible.start = QStringLiteral("2024-02-30");
    // 04:30Z on Thursday is Wednesday evening in New York.
    const QuibbCalendarEvent evening = quibbEvent("evening", "2024-03-07T04:30:00Z");
    const QuibbCalendarEvent later = quibbEvent("later", "2024-03-12T15:00:00Z");
    const QuibbCalendarEvent unreadable = quibbEvent("unreadable", "soon");
    // Handed over out of order, so the order of the sections can't come from the answer.
    loadWeek({later, evening, trip, impossible, unreadable});

    EXPECT_EQ(visibleIDs().size(), 5) << "events without a day still count as shown";
    const auto& sections = model.sections();
    // Five events make three sections: the impossible date and the unreadable start belong to
    // none, though both were counted above.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].day, QDate(2024, 3, 3));
    EXPECT_EQ(sections[0].events[0]->eventID, QStringLiteral("trip"));
    EXPECT_EQ(sections[1].day, QDate(2024, 3, 6));
    EXPECT_EQ(sections[1].events[0]->eventID, QStringLiteral("evening"));
    EXPECT_EQ(sections[2].day, QDate(2024, 3, 12)) << "a later day gets a section after the week";
    EXPECT_EQ(model.sectionTitle(sections[0].day), QStringLiteral("Sunday, Mar 3"));
    EXPECT_EQ(model.sectionTitle(sections[1].day), QStringLiteral("Today"));

    EXPECT_EQ(model.timeColumn(trip), QStringLiteral("All day"));
    // 04:30Z at UTC-5 is 23:30 on March 6. Only the beginning is compared, since the space before
    // PM differs between versions of the locale data.
    EXPECT_TRUE(model.timeColumn(evening).startsWith(QStringLiteral("11:30")))
        << model.timeColumn(evening).toStdString();
    // A start that can't be read gives a dash in place of a time.
    EXPECT_EQ(model.timeColumn(unreadable), QStringLiteral("\u2014"));
    // March 1 lies before today, March 6. The evening event is today's and the later one is still
    // to come, so neither counts.
    EXPECT_TRUE(model.startedBeforeToday(trip));
    EXPECT_FALSE(model.startedBeforeToday(evening));
    EXPECT_FALSE(model.startedBeforeToday(later));
}

TEST_F(AssistantCalendarScreen, CoverageNoticeComparesTheWeekEndWithRecurringThrough)
{
    // The week of 2024-03-10 ends at local midnight of 2024-03-17, 04:00Z.
    model.setDay(local(3, 12));
    struct Case {
        const char* through;
        bool notice;
    };
    // One second short of the week's end shows the notice and reaching it exactly doesn't. The
    // form with .000 is the same instant, but as text it sorts before the plain one because "."
    // comes before "Z", so the two have to be compared as times. A text that is no time shows no
    // notice.
    for (const Case& c : {Case{"2024-03-17T03:59:59Z", true}, Case{"2024-03-17T04:00:00Z", false},
                          Case{"2024-03-17T04:00:00.000Z", false}, Case{"next month", false}}) {
        loadWeek({}, QString::fromLatin1(c.through));
        EXPECT_EQ(model.showsCoverageNotice(), c.notice) << c.through;
    }
    // The week was read without error and holds no events, which is an outcome apart from failure
    // and from access required.
    EXPECT_EQ(model.outcome(), Outcome::empty);
}

TEST_F(AssistantCalendarScreen, NewEventAsksForTheChosenDayInTheDevicesZone)
{
    model.setDay(local(6, 4));
    const QuibbHandoff handoff = model.newEventHandoff();
    // Uses the day chosen above and not the clock's March 6, and writes out weekday, year and
    // zone, so the question can be understood without the screen.
    EXPECT_EQ(handoff.question,
              QStringLiteral(
                  "Create an event on my Quibb calendar for Tuesday, June 4, 2024. Use timezone America/New_York."));
    EXPECT_EQ(handoff.title, QStringLiteral("Calendar"));
    ASSERT_TRUE(handoff.source.has_value());
    EXPECT_EQ(handoff.source->source, QuibbSourceReference::Source::quibbCalendar);
    // The source names the calendar only, as there is no event yet to point to.
    EXPECT_FALSE(handoff.source->eventID.has_value());
    EXPECT_EQ(handoff.behavior, QuibbHandoff::Behavior::holdQuestion);
    EXPECT_FALSE(handoff.scopeDetail.has_value());
}

TEST(AssistantCalendarDetail, LoadsKeepsTheShownEventOnFailureAndDropsOtherAccountsAnswers)
{
    FakeQuibbCalendar client;
    std::optional<QString> session = QStringLiteral("tok");
    QuibbCalendarEventStore model(
        client, QStringLiteral("evt-1"), [&] { return session; }, nyAssistantCalendarModel);
    EXPECT_TRUE(model.showsLoading());
    EXPECT_EQ(model.loadKey(), QStringLiteral("tokevt-1"));
    model.load();
    model.load();
    // A second load doesn't wait for the first or replace its request; both are open at once.
    ASSERT_EQ(client.events.size(), 2u);
    EXPECT_EQ(client.events[0].get<0>(), QStringLiteral("evt-1"));
    client.events[1].answer(quibbEvent("evt-1", "2024-03-06T15:00:00Z", "Newest"));
    // A good answer, but to the older of the two loads. Coming last must not let it replace the
    // newest.
    client.events[0].answer(quibbEvent("evt-1", "2024-03-06T15:00:00Z", "Older"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(model.event());
    EXPECT_EQ(model.event()->title, QStringLiteral("Newest"));

    model.load();
    EXPECT_FALSE(model.error());
    client.events[2].fail(APIError::httpError(404, {}));
    ASSERT_TRUE(waitUntil([&] { return model.error(); }));
    EXPECT_EQ(model.event()->title, QStringLiteral("Newest")) << "a failed refresh keeps the event";

    model.load();
    // The store isn't told about the switch. It has to find out when the answer arrives, by asking
    // the callback for the session again.
    session = QStringLiteral("other");
    client.events[3].answer(quibbEvent("evt-1", {}, "Other account"));
    QCoreApplication::processEvents();
    EXPECT_EQ(model.event()->title, QStringLiteral("Newest"));
    // The dropped answer counts as neither data nor failure, and the 404 from the load before was
    // cleared when this load began.
    EXPECT_FALSE(model.error());
}

TEST(AssistantCalendarDetail, EveryActionHandsOnTheEventWithItsOwnQuestion)
{
    FakeQuibbCalendar client;
    std::optional<QString> session = QStringLiteral("tok");
    QuibbCalendarEventStore model(
        client, QStringLiteral("evt-1"), [&] { return session; }, nyAssistantCalendarModel);
    using A = QuibbCalendarEventStore::Action;
    EXPECT_FALSE(model.handoff(A::ask).has_value()) << "nothing to hand on before the event is read";
    model.load();
    QuibbCalendarEvent event = quibbEvent("evt-1", "2024-03-06T15:00:00Z", "Planning");
    event.endAt = QStringLiteral("2024-03-06T16:00:00Z");
    client.events[0].answer(event);
    QCoreApplication::processEvents();

    const std::pair<A, const char*> cases[] = {
        {A::ask, "Help me with this event on my Quibb calendar."},
        {A::reschedule, "Reschedule this event on my Quibb calendar."},
        {A::cancel, "Cancel this event on my Quibb calendar."},
        {A::accept, "Accept this invitation on my Quibb calendar."},
        {A::maybe, "Tentatively accept this invitation on my Quibb calendar."},
        {A::decline, "Decline this invitation on my Quibb calendar."},
    };
    QSet<QUuid> ids;
    for (const auto& [action, question] : cases) {
        const auto handoff = model.handoff(action);
        ASSERT_TRUE(handoff.has_value());
        EXPECT_EQ(handoff->question, QString::fromLatin1(question));
        EXPECT_EQ(handoff->title, QStringLiteral("Planning"));
        EXPECT_EQ(handoff->source->eventID, QStringLiteral("evt-1"));
        EXPECT_EQ(handoff->behavior, QuibbHandoff::Behavior::holdQuestion);
        // 15:00Z is 10:00 in New York on March 6. The check stops there, as what follows depends
        // on how the locale writes times.
        EXPECT_TRUE(handoff->scopeDetail->startsWith(QStringLiteral("Mar 6, 2024 \u00B7 10:00")))
            << handoff->scopeDetail->toStdString();
        ids.insert(handoff->id);
    }
    // A set of ids, so two hand-offs sharing one would make it smaller than the six actions.
    EXPECT_EQ(ids.size(), 6) << "every hand-off is new";
}

TEST(AssistantCalendarDetail, PeopleRepliesLocationsAndTheDateTile)
{
    using Person = QuibbCalendarEvent::Person;
    struct Case {
        Person person;
        const char* initials;
        const char* primary;
        std::optional<QString> email;
        const char* reply;
    };
    // Initials are the first two letters, so "ana lima" gives AN and not AL. Without a name the
    // address becomes the main line and the email field stays empty, so it isn't shown twice. With
    // neither, the person is "Attendee" without initials. Underscores in a reply become spaces.
    const Case cases[] = {
        {{QStringLiteral("ana@example.com"), QStringLiteral("ana lima"), QStringLiteral("needs_action")},
         "AN",
         "ana lima",
         QStringLiteral("ana@example.com"),
         "needs action"},
        {{QStringLiteral("ben@example.com"), std::nullopt, QStringLiteral("accepted")},
         "BE",
         "ben@example.com",
         std::nullopt,
         "accepted"},
        {{std::nullopt, std::nullopt, std::nullopt}, "", "Attendee", std::nullopt, "No response"},
    };
    for (const Case& c : cases) {
        const auto shown = QuibbCalendarEventStore::attendee(c.person);
        EXPECT_EQ(shown.initials, QString::fromLatin1(c.initials));
        EXPECT_EQ(shown.primary, QString::fromLatin1(c.primary));
        EXPECT_EQ(shown.email, c.email);
        EXPECT_EQ(shown.reply, QString::fromLatin1(c.reply));
    }

    FakeQuibbCalendar client;
    std::optional<QString> session = QStringLiteral("tok");
    QuibbCalendarEventStore model(
        client, QStringLiteral("e"), [&] { return session; }, nyAssistantCalendarModel);
    // Loads again into the same store and answers the newest request, so each call replaces the
    // event shown by the one before.
    const auto show = [&](QuibbCalendarEvent event) {
        model.load();
        client.events.back().answer(std::move(event));
        QCoreApplication::processEvents();
    };
    struct Place {
        const char* location;
        bool link;
    };
    // Only a location that starts with https in small letters and has no user name before the host
    // becomes a link; http, capitals and plain text don't.
    for (const Place& p : {Place{"https://maps.example.com/x", true}, Place{"https://user@maps.example.com/x", false},
                           Place{"http://maps.example.com/x", false}, Place{"HTTPS://maps.example.com", false},
                           Place{"Room 4", false}}) {
        QuibbCalendarEvent event = quibbEvent("e", "2024-03-06T15:00:00Z");
        event.location = QString::fromLatin1(p.location);
        show(event);
        EXPECT_EQ(model.locationLink().has_value(), p.link) << p.location;
    }

    QuibbCalendarEvent invitation = quibbEvent("e", "2024-03-01T15:00:00Z");
    invitation.source = QStringLiteral("email");
    invitation.responseStatus = QStringLiteral("needs_action");
    show(invitation);
    EXPECT_TRUE(model.repliesByEmail());
    EXPECT_EQ(model.response(), QStringLiteral("needs action"));
    const auto tile = model.dateTile();
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->month, QStringLiteral("MAR"));
    // The day has no leading zero. 15:00Z is 10:00 in New York, so the local date is still March
    // 1.
    EXPECT_EQ(tile->day, QStringLiteral("1"));
    EXPECT_EQ(tile->weekday, QStringLiteral("Friday"));

    invitation.source = QStringLiteral("Email");
    invitation.responseStatus.reset();
    invitation.startAt = QStringLiteral("tomorrow");
    show(invitation);
    EXPECT_FALSE(model.repliesByEmail()) << "another letter case is another source";
    // An event without a response status reads differently from an attendee without one, who gets
    // "No response".
    EXPECT_EQ(model.response(), QStringLiteral("Not available"));
    EXPECT_FALSE(model.dateTile().has_value());
    // The unreadable start takes away the tile altogether, while the line of text keeps a wording
    // of its own for the date and for the time.
    EXPECT_EQ(model.when(), QStringLiteral("Date unavailable \u00B7 Time unavailable"));
}

} // namespace
} // namespace tessary::test

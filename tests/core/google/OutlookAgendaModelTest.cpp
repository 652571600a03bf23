/*
 * Checks how calendar events become day keys and labels, and how the agenda store loads, pages,
 * filters and reports a week of them. The client is faked: a load leaves its request in a list,
 * and the test later answers one by index, so answers can come late or out of order. The store
 * reads the session through a callback, which lets a test change it while a request is held. Zone
 * and locale are fixed, so the expected texts do not depend on the machine.
 */
#include "TessaryCore/google/OutlookAgendaStore.h"
#include "tests/support/HeldRequest.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Outcome = MiniAppLoadVisit::Outcome;

class FakeOutlookClient : public OutlookClient {
public:
    // Requests stay here in the order they were made. With get<n>(), 0 is the start, 1 the end, 2
    // the cursor and 3 the token.
    std::vector<HeldRequest<NativeOutlookPage, QString, QString, std::optional<QString>, QString>> agendas;

    QCoro::Task<NativeOutlookPage> agenda(QString start, QString end, std::optional<QString> cursor,
                                          QString token) override
    {
        return hold(agendas, std::move(start), std::move(end), std::move(cursor), std::move(token));
    }
    QCoro::Task<NativeOutlookEvent> outlookEvent(QString, QString) override { throw std::logic_error("not scripted"); }
};

const DeviceCalendar newYork{QTimeZone(QByteArrayLiteral("America/New_York")),
                             QLocale(QLocale::English, QLocale::UnitedStates)};

// Left out, allDay stays unset, which is not the same as false. The subject equals the id, so a
// search for an id can find its event.
NativeOutlookEvent event(QString id, QString start, QString end = {}, std::optional<bool> allDay = std::nullopt)
{
    NativeOutlookEvent e;
    e.id = std::move(id);
    e.subject = e.id;
    e.start.dateTime = std::move(start);
    e.end.dateTime = std::move(end);
    e.isAllDay = allDay;
    return e;
}

NativeOutlookPage page(std::vector<NativeOutlookEvent> events, std::optional<QString> cursor = std::nullopt)
{
    return NativeOutlookPage{std::move(events), std::move(cursor)};
}

TEST(OutlookTimes, DayKeysAndLabelsReadZonelessTimesAsUTC)
{
    struct Case {
        const char* name;
        NativeOutlookEvent event;
        QString key;
        QString time;
    };
    const std::vector<Case> cases{
        {"all day with midnight bounds", event("a", "2024-03-10T00:00:00.0000000", "2024-03-11T00:00:00.0000000", true),
         "2024-03-10", "All day"},
        {"all day with an offset", event("b", "2024-03-10T00:00:00+02:00", "2024-03-11T00:00:00+02:00", true), "",
         "All day"},
        // 03:30 UTC is still 9 March in New York.
        {"zoneless is UTC", event("c", "2024-03-10T03:30:00", "2024-03-10T04:00:00"), "2024-03-09",
         "10:30 PM – 11:00 PM"},
        {"after the spring change", event("d", "2024-03-10T13:00:00Z", "2024-03-10T14:00:00.0000000"), "2024-03-10",
         "9:00 AM – 10:00 AM"},
        {"unreadable start", event("e", "soon"), "", "Time unavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutlookTimes::dayKey(c.event, newYork), c.key);
        // Time formats can put a narrow no-break space before AM or PM. It becomes a plain space
        // here so that the literals above match.
        EXPECT_EQ(OutlookTimes::timeLabel(c.event, newYork).replace(QChar(0x202F), u' '), c.time);
    }
    EXPECT_EQ(OutlookTimes::timeColumn(event("e", "soon"), newYork), QStringLiteral("—"));
}

struct AgendaFixture {
    FakeOutlookClient client;
    std::optional<QString> session = QStringLiteral("tok");
    // Declared last because it takes the client and its callback reads session, so both must exist
    // first. The start at 15:00 shows that the loaded range is cut at midnight and not at the time
    // given.
    OutlookAgendaStore agenda{client, QStringLiteral("tok"), [this] { return session; },
                              QDateTime(QDate(2024, 3, 8), QTime(15, 0), newYork.zone), newYork};

    // A load passed inline has already made its request when this body runs, because QCoro tasks
    // start at once; index i is therefore valid. The answer must come before runTask, or the task
    // would have nothing to finish on.
    void answer(size_t i, NativeOutlookPage p, QCoro::Task<> task)
    {
        client.agendas[i].answer(std::move(p));
        runTask(std::move(task));
    }
};

TEST(OutlookAgenda, LoadsTheWeekFromTheSelectedDayAndGroupsItByDay)
{
    AgendaFixture f;
    auto first = f.agenda.loadIfNeeded();
    EXPECT_TRUE(f.agenda.showsSkeleton());
    // Seven calendar days across the change: 167 hours, not 168.
    EXPECT_EQ(f.client.agendas[0].get<0>(), QStringLiteral("2024-03-08T05:00:00Z"));
    // New York is five hours behind UTC at the first midnight and four behind at the last, so
    // adding a fixed seven times 24 hours would end at 05:00Z.
    EXPECT_EQ(f.client.agendas[0].get<1>(), QStringLiteral("2024-03-15T04:00:00Z"));
    EXPECT_FALSE(f.client.agendas[0].get<2>().has_value());
    f.answer(0,
             page({event("late", "2024-03-10T18:00:00Z"), event("bad", "whenever"),
                   event("allday", "2024-03-10T00:00:00", "2024-03-11T00:00:00", true),
                   event("early", "2024-03-10T14:00:00Z"), event("sat", "2024-03-09T16:00:00Z")},
                  QStringLiteral("c1")),
             std::move(first));
    // The unreadable start has an empty key, which sorts before the dates, so its section comes
    // first. The others follow as 9 March, then 10 March.
    const auto sections = f.agenda.sections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].key, QString());
    EXPECT_EQ(OutlookAgendaStore::sectionTitle(sections[0].key, newYork),
              QStringLiteral("Original calendar dates unavailable"));
    EXPECT_EQ(sections[1].key, QStringLiteral("2024-03-09"));
    ASSERT_EQ(sections[2].events.size(), 3u);
    EXPECT_EQ(sections[2].events[0].id, QStringLiteral("allday"));
    EXPECT_EQ(sections[2].events[1].id, QStringLiteral("early"));
    EXPECT_EQ(OutlookAgendaStore::sectionTitle(sections[2].key, newYork), QStringLiteral("Mar 10, 2024"));
    // The flat list orders the same event the other way round from the sections, where it led.
    EXPECT_EQ(f.agenda.visibleEvents().back().id, QStringLiteral("bad")) << "unreadable starts go last";

    f.agenda.setQuery(QStringLiteral("EARLY"));
    EXPECT_EQ(f.agenda.visibleEvents().size(), 1u);
    f.agenda.setQuery(QStringLiteral("zzz"));
    // Five events are still loaded and a cursor is left; the empty state and the outcome follow
    // the search result.
    EXPECT_TRUE(f.agenda.showsEmpty());
    EXPECT_EQ(f.agenda.emptyTitle(), QStringLiteral("No matching events"));
    EXPECT_EQ(f.agenda.outcome(), Outcome::empty);
}

TEST(OutlookAgenda, AFurtherPageInsertsItsRowsAndANewSearchResetsThem)
{
    using Kind = RowChange::Kind;
    AgendaFixture f;
    std::vector<std::vector<RowChange>> announced;
    QObject::connect(&f.agenda, &RowsNotifier::rowsChanged,
                     [&](const std::vector<RowChange>& changes) { announced.push_back(changes); });
    // A change holds its kind, the first row and a row count.
    f.answer(0, page({event("a", "2024-03-09T09:00:00Z")}, QStringLiteral("c1")), f.agenda.loadIfNeeded());
    EXPECT_EQ(announced, (std::vector<std::vector<RowChange>>{{{Kind::reset, 0, 1}}}));

    announced.clear();
    f.answer(1, page({event("a", "2024-03-09T09:00:00Z"), event("b", "2024-03-09T10:00:00Z")}), f.agenda.load(true));
    EXPECT_EQ(announced, (std::vector<std::vector<RowChange>>{{{Kind::inserted, 1, 1}}})) << "a was listed already";

    announced.clear();
    f.agenda.setQuery(QStringLiteral("b"));
    f.agenda.setQuery(QStringLiteral("b"));
    // The reset carries 2, the number of loaded events, although just b matches. Setting the same
    // query again announces nothing.
    EXPECT_EQ(announced, (std::vector<std::vector<RowChange>>{{{Kind::reset, 0, 2}}})) << "once per new search";

    // Another week shows nothing of this one; coming back shows it again.
    announced.clear();
    const QDateTime day = f.agenda.day();
    f.agenda.setDay(day.addDays(7));
    f.agenda.setDay(day);
    EXPECT_EQ(announced, (std::vector<std::vector<RowChange>>{{{Kind::reset, 0, 2}}, {{Kind::reset, 0, 2}}}));
}

TEST(OutlookAgenda, PagingEndsOnRepeatedEmptyOrUselessCursors)
{
    struct Case {
        const char* name;
        NativeOutlookPage second;
        bool more;
    };
    // Paging goes on when the second page brings both an unseen event and a cursor other than c1.
    // A repeated c1 would fetch the same page again without end.
    const std::vector<Case> cases{
        {"new events, new cursor", page({event("b", "2024-03-09T10:00:00Z")}, QStringLiteral("c2")), true},
        {"cursor just used", page({event("b", "2024-03-09T10:00:00Z")}, QStringLiteral("c1")), false},
        {"empty cursor", page({event("b", "2024-03-09T10:00:00Z")}, QString()), false},
        {"nothing new", page({event("a", "2024-03-09T09:00:00Z")}, QStringLiteral("c2")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgendaFixture f;
        f.answer(0, page({event("a", "2024-03-09T09:00:00Z")}, QStringLiteral("c1")), f.agenda.loadIfNeeded());
        EXPECT_TRUE(f.agenda.showsProgressRow());
        auto more = f.agenda.load(true);
        // The first request is still held, so this call returns without making another and can be
        // run to its end at once.
        runTask(f.agenda.load(true));
        EXPECT_EQ(f.client.agendas.size(), 2u) << "one next page at a time";
        EXPECT_EQ(f.client.agendas[1].get<2>(), QStringLiteral("c1"));
        f.answer(1, c.second, std::move(more));
        EXPECT_EQ(f.agenda.cursor().has_value(), c.more);
        EXPECT_EQ(f.agenda.events().size(), c.second.value[0].id == QStringLiteral("a") ? 1u : 2u);
    }
}

TEST(OutlookAgenda, AnswersForAnotherWeekRequestOrSessionAreDropped)
{
    AgendaFixture f;
    auto old = f.agenda.loadIfNeeded();
    f.agenda.setDay(f.agenda.day().addDays(7));
    auto next = f.agenda.loadIfNeeded();
    EXPECT_TRUE(f.agenda.showsSkeleton());
    // The newer request is answered first. If the late answer for the old week were taken, o would
    // replace n.
    f.answer(1, page({event("n", "2024-03-16T10:00:00Z")}), std::move(next));
    f.answer(0, page({event("o", "2024-03-09T10:00:00Z")}), std::move(old));
    ASSERT_EQ(f.agenda.events().size(), 1u);
    EXPECT_EQ(f.agenda.events()[0].id, QStringLiteral("n"));
    EXPECT_FALSE(f.agenda.loading());

    // A failed refresh keeps the week under the notice.
    auto refresh = f.agenda.load(false);
    // The skeleton is for a week with nothing to show; here n stays visible while the refresh
    // runs.
    EXPECT_FALSE(f.agenda.showsSkeleton());
    f.client.agendas[2].failStatus(401);
    runTask(std::move(refresh));
    EXPECT_TRUE(f.agenda.error());
    EXPECT_EQ(f.agenda.visibleEvents().size(), 1u);
    EXPECT_EQ(f.agenda.outcome(), Outcome::partial);

    auto gone = f.agenda.load(false);
    // The session changes after the request went out, so the token it was sent with no longer
    // matches. Had the empty page been taken, n would be gone.
    f.session = QStringLiteral("other");
    f.answer(3, page({}), std::move(gone));
    EXPECT_EQ(f.agenda.events().size(), 1u);
    EXPECT_FALSE(f.agenda.error()) << "a new load cleared the error and the dropped answer set nothing";
}

} // namespace
} // namespace tessary::test

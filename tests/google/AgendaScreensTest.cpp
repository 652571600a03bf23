/*
 * Drives two agenda views, calendar and Outlook, against fake clients that hold each request until
 * the test answers or fails it, and then checks the rows of the list. Both views take the time
 * from fixedNow and the zone from newYork, so headers, window bounds and time texts don't depend
 * on the machine. An answer is taken in asynchronously, which is why a wait or a run of the event
 * loop follows it before the rows are read.
 */
#include "Tessary/features/google/ui/AgendaRows.h"
#include "Tessary/features/google/ui/AgendaViews.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/support/Wait.h"

#include <QAbstractItemModel>
#include "Tessary/ui/kit/PaintedListView.h"
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

const DeviceCalendar newYork{QTimeZone(QByteArrayLiteral("America/New_York")),
                             QLocale(QLocale::English, QLocale::UnitedStates)};

QDateTime fixedNow()
{
    // A Wednesday at UTC-5, four days before New York's clocks go forward on March 10, so a step
    // of one week crosses the change.
    return QDateTime(QDate(2024, 3, 6), QTime(9, 15), newYork.zone);
}

NativeCalendarEvent event(QString id, QString start, QString title)
{
    NativeCalendarEvent e;
    e.id = std::move(id);
    e.start = std::move(start);
    e.title = std::move(title);
    return e;
}

TEST(CalendarScreen, DrawsTheWeekByDayAndTheNextWeekLoads)
{
    FakeGoogleClient client;
    std::optional<QString> session = QStringLiteral("tok");
    MiniAppSession miniApp(session, {});
    CalendarAgendaView view(new CalendarAgendaScreen(
                                client, QStringLiteral("tok"), [&] { return session; }, fixedNow(), newYork),
                            newYork, fixedNow, miniApp);
    view.resize(400, 700);
    view.show();
    ASSERT_EQ(client.weeks.size(), 1u);
    // The window starts at the chosen day's own midnight, 00:00 at UTC-5, and not at the Sunday
    // that begins the strip.
    EXPECT_EQ(client.weeks[0].get<1>(), QStringLiteral("2024-03-06T05:00:00Z"));
    client.calendarLists[0].answer({});
    client.weeks[0].answer({event("b", "2024-03-07T15:00:00Z", "<b>Standup</b>"), event("a", "2024-03-06", "Trip")});
    // Four rows are a header and an event for March 6, then the same for March 7. The answer
    // listed the later event first, so the order is the view's work.
    ASSERT_TRUE(waitUntil([&] { return view.list()->model()->rowCount() == 4; }));
    EXPECT_EQ(view.list()->model()->index(0, 0).data().toString(), QStringLiteral("Mar 6, 2024"));
    EXPECT_TRUE(view.list()->model()->index(1, 0).data().toString().startsWith(QStringLiteral("Trip\nAll day")));
    EXPECT_TRUE(view.list()->model()->index(3, 0).data().toString().startsWith(QStringLiteral("<b>Standup</b>")))
        << "markup stays text";
    EXPECT_EQ(view.rows()->index(1).data(AgendaRows::timeRole).toString(), QStringLiteral("All day"));
    // 15:00Z is 10:00 at UTC-5. Some locale data puts a narrow no-break space before AM, which is
    // made a plain space here so that both forms compare equal.
    EXPECT_EQ(view.rows()->index(3).data(AgendaRows::timeRole).toString().replace(QChar(0x202F), u' '),
              QStringLiteral("10:00 AM"));

    // A calendar list read again leaves the week's rows as they are.
    QSignalSpy resets(view.rows(), &QAbstractItemModel::modelReset);
    view.model().loadCalendars();
    ASSERT_EQ(client.calendarLists.size(), 2u);
    client.calendarLists[1].answer({});
    ASSERT_TRUE(waitUntil([&] { return view.model().calendarsLoaded(); }));
    // Lets a queued reset arrive first; without this the count of zero could be read too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(resets.count(), 0);

    // The strip starts on Sunday in the US; "Next week" moves the same weekday on and loads it.
    EXPECT_TRUE(view.picker()->dayButtons()[3]->isChecked());
    view.picker()->nextWeek()->click();
    ASSERT_EQ(client.weeks.size(), 2u);
    // March 13 is in daylight time, so its midnight is 04:00Z. Seven calendar days are 167 hours
    // here, and adding 168 would give 05:00Z.
    EXPECT_EQ(client.weeks[1].get<1>(), QStringLiteral("2024-03-13T04:00:00Z"));
    EXPECT_EQ(view.list()->model()->rowCount(), 0) << "the old week is hidden at once";
    client.weeks[1].failStatus(500);
    ASSERT_TRUE(waitUntil([&] { return view.model().error(); }));
    EXPECT_TRUE(view.notice()->isVisibleTo(&view));
}

TEST(OutlookScreen, PagesWhileTheEndOfTheListIsOnScreenAndStopsOnARepeatedCursor)
{
    struct FakeOutlook : OutlookClient {
        // The fields follow agenda's parameters, so get<2>() is the cursor.
        std::vector<HeldRequest<NativeOutlookPage, QString, QString, std::optional<QString>, QString>> agendas;
        QCoro::Task<NativeOutlookPage> agenda(QString start, QString end, std::optional<QString> cursor,
                                              QString token) override
        {
            return hold(agendas, std::move(start), std::move(end), std::move(cursor), std::move(token));
        }
        QCoro::Task<NativeOutlookEvent> outlookEvent(QString, QString) override
        {
            throw std::logic_error("not scripted");
        }
    } client;
    std::optional<QString> session = QStringLiteral("tok");
    MiniAppSession miniApp(session, {});
    OutlookAgendaView view(new OutlookAgendaScreen(
                               client, QStringLiteral("tok"), [&] { return session; }, fixedNow(), newYork),
                           QString(), newYork, fixedNow, miniApp);
    view.resize(400, 900);
    view.show();
    const auto outlookEvent = [](QString id, QString subject) {
        NativeOutlookEvent e;
        e.id = std::move(id);
        e.subject = std::move(subject);
        // Events 1 and 2 share this start, which leaves the order of the pages as the only thing
        // to sort them by.
        e.start.dateTime = QStringLiteral("2024-03-07T15:00:00");
        return e;
    };
    ASSERT_EQ(client.agendas.size(), 1u);
    client.agendas[0].answer({{outlookEvent("1", "<i>Review</i>")}, QStringLiteral("c1")});
    // Nothing scrolls here: with one event the end of the list is already on screen, and that
    // alone asks for the next page.
    ASSERT_TRUE(waitUntil([&] { return client.agendas.size() == 2; }));
    EXPECT_EQ(client.agendas[1].get<2>(), QStringLiteral("c1"));
    ASSERT_EQ(view.rows()->progressRow(), 2) << "the progress row follows the events";
    EXPECT_EQ(view.rows()->index(2).data().toString(), QStringLiteral("Loading more events…"));

    // The next page's events go into their days; a new day brings its header. Only what came is
    // measured, not the rows already shown.
    QSignalSpy resets(view.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(view.rows(), &QAbstractItemModel::rowsInserted);
    const quint64 measured = view.list()->rowMeasures();
    NativeOutlookEvent early = outlookEvent("3", "Early");
    early.start.dateTime = QStringLiteral("2024-03-06T14:00:00");
    // This page was asked for with "c1" and names "c1" again. Its events are also out of order,
    // with March 7 before March 6.
    client.agendas[1].answer({{outlookEvent("2", "Lunch"), early}, QStringLiteral("c1")});
    ASSERT_TRUE(waitUntil([&] { return view.rows()->progressRow() < 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(client.agendas.size(), 2u) << "a repeated cursor ends the paging";
    EXPECT_EQ(resets.count(), 0);
    // Three rows arrive in two inserts: the March 6 header together with Early above the rows
    // shown, and Lunch below them.
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(view.list()->rowMeasures() - measured, 3u) << "two events and a day's header";
    // The text wraps: another width measures the rows again, and the first row stays where it is.
    const int before = view.list()->viewport()->width();
    view.resize(700, 900);
    QCoreApplication::processEvents();
    ASSERT_NE(view.list()->viewport()->width(), before);
    // The 3 from the new page, plus all 5 rows measured again at the new width.
    EXPECT_EQ(view.list()->rowMeasures() - measured, 3u + 5u);
    EXPECT_EQ(view.list()->rowAt(0), 0);
    QStringList shown;
    // Only the first line of a row's text, the title or the day, is compared.
    for (int row = 0; row < view.rows()->rowCount(); ++row)
        shown << view.rows()->index(row).data().toString().section(u'\n', 0, 0);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Mar 6, 2024"), QStringLiteral("Early"), QStringLiteral("Mar 7, 2024"),
                                  QStringLiteral("<i>Review</i>"), QStringLiteral("Lunch")}))
        << "markup stays text; equal starts keep the order of the pages";
}

} // namespace
} // namespace tessary::test

#include "Tessary/features/google/ui/NativeAgendaViews.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/support/Wait.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

const DeviceCalendar newYork{QTimeZone(QByteArrayLiteral("America/New_York")),
                             QLocale(QLocale::English, QLocale::UnitedStates)};

QDateTime fixedNow()
{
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
    NativeCalendarAgendaView view(client, QStringLiteral("tok"), [&] { return session; }, newYork, fixedNow);
    view.resize(400, 700);
    view.show();
    ASSERT_EQ(client.weeks.size(), 1u);
    EXPECT_EQ(client.weeks[0].get<1>(), QStringLiteral("2024-03-06T05:00:00Z"));
    client.calendarLists[0].answer({});
    client.weeks[0].answer({event("b", "2024-03-07T15:00:00Z", "<b>Standup</b>"), event("a", "2024-03-06", "Trip")});
    ASSERT_TRUE(waitUntil([&] { return view.list()->count() == 4; }));
    EXPECT_EQ(view.list()->item(0)->text(), QStringLiteral("Mar 6, 2024"));
    EXPECT_TRUE(view.list()->item(1)->text().startsWith(QStringLiteral("Trip\nAll day")));
    EXPECT_TRUE(view.list()->item(3)->text().startsWith(QStringLiteral("<b>Standup</b>"))) << "markup stays text";

    // The strip starts on Sunday in the US; "Next week" moves the same weekday on and loads it.
    EXPECT_TRUE(view.picker()->dayButtons()[3]->isChecked());
    view.picker()->nextWeek()->click();
    ASSERT_EQ(client.weeks.size(), 2u);
    EXPECT_EQ(client.weeks[1].get<1>(), QStringLiteral("2024-03-13T04:00:00Z"));
    EXPECT_EQ(view.list()->count(), 0) << "the old week is hidden at once";
    client.weeks[1].failStatus(500);
    ASSERT_TRUE(waitUntil([&] { return view.model().error(); }));
    EXPECT_TRUE(view.notice()->isVisibleTo(&view));
}


TEST(OutlookScreen, PagesWhileTheEndOfTheListIsOnScreenAndStopsOnARepeatedCursor)
{
    struct FakeOutlook : OutlookClient {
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
    NativeOutlookAgendaView view(client, QStringLiteral("tok"), QString(), [&] { return session; }, newYork, fixedNow);
    view.resize(400, 900);
    view.show();
    const auto outlookEvent = [](QString id, QString subject) {
        NativeOutlookEvent e;
        e.id = std::move(id);
        e.subject = std::move(subject);
        e.start.dateTime = QStringLiteral("2024-03-07T15:00:00");
        return e;
    };
    ASSERT_EQ(client.agendas.size(), 1u);
    client.agendas[0].answer({{outlookEvent("1", "<i>Review</i>")}, QStringLiteral("c1")});
    ASSERT_TRUE(waitUntil([&] { return client.agendas.size() == 2; }));
    EXPECT_EQ(client.agendas[1].get<2>(), QStringLiteral("c1"));
    client.agendas[1].answer({{outlookEvent("2", "Lunch")}, QStringLiteral("c1")});
    ASSERT_TRUE(waitUntil([&] { return view.list()->count() == 3; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(client.agendas.size(), 2u) << "a repeated cursor ends the paging";
    EXPECT_TRUE(view.list()->item(1)->text().startsWith(QStringLiteral("<i>Review</i>\n")));
}

} // namespace
} // namespace tessary::test

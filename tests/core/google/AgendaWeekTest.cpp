/*
 * Checks the seven-day strip, week moves and day comparison of NativeAgendaWeek around daylight
 * saving changes. Each test passes in an explicit DeviceCalendar, so zone and first weekday do not
 * depend on the machine. Results are compared as ISO text with the offset, which exposes an hour
 * lost or gained.
 */
#include "TessaryCore/google/NativeAgendaWeek.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

DeviceCalendar device(const char* zone, QLocale locale)
{
    return DeviceCalendar{QTimeZone(QByteArray(zone)), std::move(locale)};
}

QDateTime at(const DeviceCalendar& d, int y, int m, int day, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, day), QTime(h, min), d.zone);
}

// Converts to the device zone first, so a value held in UTC prints with the local wall clock and
// offset.
QString iso(const QDateTime& t, const DeviceCalendar& d)
{
    return t.toTimeZone(d.zone).toString(Qt::ISODate);
}

TEST(AgendaWeek, TheStripStartsOnTheLocalesFirstWeekdayAtLocalMidnight)
{
    struct Case {
        const char* name;
        const char* zone;
        QLocale locale;
        QDate date;
        QString first;
        QString last;
    };
    const std::vector<Case> cases{
        // The US week of the spring-forward Sunday: seven starts of day, one 23 hours long.
        {"New York, Sunday first, DST week", "America/New_York", QLocale(QLocale::English, QLocale::UnitedStates),
         QDate(2024, 3, 13), "2024-03-10T00:00:00-05:00", "2024-03-16T00:00:00-04:00"},
        {"New York, Monday first", "America/New_York", QLocale(QLocale::German, QLocale::Germany), QDate(2024, 3, 10),
         "2024-03-04T00:00:00-05:00", "2024-03-10T00:00:00-05:00"},
        {"Berlin, Monday first, DST week", "Europe/Berlin", QLocale(QLocale::German, QLocale::Germany),
         QDate(2024, 3, 31), "2024-03-25T00:00:00+01:00", "2024-03-31T00:00:00+01:00"},
        {"Auckland, autumn change", "Pacific/Auckland", QLocale(QLocale::English, QLocale::NewZealand),
         QDate(2024, 4, 7), "2024-04-01T00:00:00+13:00", "2024-04-07T00:00:00+13:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = device(c.zone, c.locale);
        // In each case 15:30 falls after any clock change of that date, so subtracting hours would
        // miss midnight. Berlin on 31 March is at +02:00 by then, but its day began at +01:00.
        const auto days = NativeAgendaWeek::days(QDateTime(c.date, QTime(15, 30), d.zone), d);
        ASSERT_EQ(days.size(), 7u);
        EXPECT_EQ(iso(days.front(), d), c.first);
        EXPECT_EQ(iso(days.back(), d), c.last);
        // Compares calendar dates, because neighbouring starts can be 23 or 25 hours apart.
        for (size_t i = 1; i < days.size(); ++i)
            EXPECT_EQ(days[i - 1].toTimeZone(d.zone).date().addDays(1), days[i].toTimeZone(d.zone).date());
    }
}

TEST(AgendaWeek, WeekMovesKeepTheWeekdayAndTheWallClockAcrossDST)
{
    const auto d = device("America/New_York", QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime wednesday = at(d, 2024, 3, 6, 9, 15);
    // Adding 7 × 24 hours would give 10:15, as the clocks go forward on 10 March.
    EXPECT_EQ(iso(NativeAgendaWeek::moved(wednesday, 1, d), d), QStringLiteral("2024-03-13T09:15:00-04:00"));
    EXPECT_EQ(iso(NativeAgendaWeek::moved(at(d, 2024, 3, 13, 9, 15), -1, d), d),
              QStringLiteral("2024-03-06T09:15:00-05:00"));
    // A date handed over in another zone still moves by the device's calendar days.
    const QDateTime utc = at(d, 2024, 3, 9, 23, 0).toUTC();
    // In UTC this moment is already 10 March, 04:00. Seven UTC days later would be midnight on 17
    // March in New York, not 23:00 on the 16th.
    EXPECT_EQ(iso(NativeAgendaWeek::moved(utc, 1, d), d), QStringLiteral("2024-03-16T23:00:00-04:00"));

    // A strip cell writes its day's start, and selection compares calendar days in the zone.
    const auto days = NativeAgendaWeek::days(wednesday, d);
    // The strip runs from Sunday 3 March to Saturday 9 March, so index 3 is Wednesday the 6th.
    EXPECT_TRUE(NativeAgendaWeek::sameDay(days[3], wednesday, d));
    EXPECT_FALSE(NativeAgendaWeek::sameDay(days[4], wednesday, d));
    EXPECT_TRUE(NativeAgendaWeek::sameDay(days[6], at(d, 2024, 3, 9, 23, 59).toUTC(), d));
}

} // namespace
} // namespace tessary::test

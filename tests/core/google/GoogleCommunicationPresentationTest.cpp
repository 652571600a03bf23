/*
 * Checks functions that turn raw identifiers, dates, times and links into what is shown or sent,
 * mostly as tables of input and expected result. Where the result depends on the device, a test
 * hands in a calendar made of a zone and a locale, or pins both. Expected instants are written in
 * UTC, and many dates lie next to clock changes, where adding hours and counting days give
 * different answers. Unusable input gives an absent or empty result or a fixed text, not a guess.
 */
#include "TessaryCore/google/GoogleCommunicationPresentation.h"

#include "tests/support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace tessary;

namespace {

using P = GoogleCommunicationPresentation;

DeviceCalendar device(const char* zone, const char* locale = "en_US")
{
    return DeviceCalendar{QTimeZone(QByteArray(zone)), QLocale(QString::fromLatin1(locale))};
}

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

NativeCalendarEvent event(const char* id, std::optional<QString> start, std::optional<QString> end = std::nullopt)
{
    NativeCalendarEvent e;
    e.id = QString::fromLatin1(id);
    e.start = std::move(start);
    e.end = std::move(end);
    return e;
}

std::vector<QString> ids(const std::vector<NativeCalendarEvent>& events)
{
    std::vector<QString> out;
    for (const auto& e : events)
        out.push_back(e.id);
    return out;
}

} // namespace

TEST(GoogleCommunicationPresentation, PathIDEncodesEverythingButTheSafeSetAndRefusesDotSegments)
{
    // Each UTF-8 byte outside letters, digits, minus and underscore gets its own escape: é is C3
    // A9 and becomes %C3%A9. The percent sign is escaped too, so %2F becomes %252F and decodes
    // once to the same id. The ids . and .. give an empty result, because URL code may resolve
    // even %2E%2E as a dot segment; in ../x the escaped slash keeps the dots inside a longer
    // segment.
    const struct {
        const char* id;
        const char* expected;
    } cases[] = {
        {"abc-_XYZ09", "abc-_XYZ09"},
        {"a/b", "a%2Fb"},
        {"a b", "a%20b"},
        {"a.b", "a%2Eb"},
        {"~", "%7E"},
        {"\xC3\xA9", "%C3%A9"},
        {"%2F", "%252F"},
        {"../x", "%2E%2E%2Fx"},
        {"?q=1#f", "%3Fq%3D1%23f"},
        {"", ""},
        {".", ""},
        {"..", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(P::pathID(QString::fromUtf8(c.id)), QLatin1StringView(c.expected)) << c.id;
    // A lone surrogate has no UTF-8 form: encoding it would ask for another id.
    EXPECT_EQ(P::pathID(QString(QChar(0xD800)) + u'a'), QString());

    // Whatever the id, once a URL is built and its dot segments resolved the id is still one
    // segment in its place, and reads back as itself.
    for (const char* hostile : {"..", ".", "../..", "%2E%2E", "a/../../b", "%2F", "x?y", "#", "\xE2\x80\xAE"}) {
        const QString segment = P::pathID(QString::fromUtf8(hostile));
        // An empty segment is the refusal, so no URL is built from it: lists//tasks would have
        // lost its id.
        if (segment.isEmpty())
            continue;
        const QUrl url(QStringLiteral("https://api.example.test/lists/") + segment + QStringLiteral("/tasks"),
                       QUrl::StrictMode);
        ASSERT_TRUE(url.isValid()) << hostile;
        // The path is split in its encoded form. Decoded first, a/../../b would bring its own
        // slashes and break into several segments, and the count below would say nothing about the
        // URL.
        const QStringList parts =
            url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
        ASSERT_EQ(parts.size(), 3) << hostile;
        EXPECT_EQ(parts[0], QStringLiteral("lists"));
        EXPECT_EQ(QUrl::fromPercentEncoding(parts[1].toUtf8()), QString::fromUtf8(hostile));
        EXPECT_EQ(parts[2], QStringLiteral("tasks"));
        EXPECT_TRUE(url.query().isEmpty() && url.fragment().isEmpty()) << hostile;
    }
}

TEST(GoogleCommunicationPresentation, DayIsLocalNoonOfTheLeadingDateInEveryZone)
{
    // The cases below include a clock change for each zone: 10 March in New York, 31 March in
    // Berlin and 7 April in Auckland. These happen at night, so local noon exists exactly once on
    // each day.
    for (const char* zone : {"America/New_York", "Europe/Berlin", "Pacific/Auckland"}) {
        const DeviceCalendar here = device(zone);
        const auto noon = [&](int y, int m, int d) {
            return QDateTime(QDate(y, m, d), QTime(12, 0), here.zone).toUTC();
        };
        // The leading ten characters must be ASCII digits and dashes that form a real date.
        // 2024-3-10x and abcdefghij are ten long but have the wrong shape, full-width digits are
        // refused although Unicode counts them as digits, and QDate has no year 0.
        const struct {
            std::optional<QString> text;
            std::optional<QDateTime> expected;
        } cases[] = {
            {QStringLiteral("2024-03-10"), noon(2024, 3, 10)},
            // The offset of a date-time plays no part: its written date is the day.
            {QStringLiteral("2024-03-10T23:30:00-08:00"), noon(2024, 3, 10)},
            {QStringLiteral("2024-03-31"), noon(2024, 3, 31)},
            {QStringLiteral("2024-04-07"), noon(2024, 4, 7)},
            {QStringLiteral("2024-02-29"), noon(2024, 2, 29)},
            {QStringLiteral("2024-02-30"), std::nullopt},
            {QStringLiteral("2023-02-29"), std::nullopt},
            {QStringLiteral("2024-03-1"), std::nullopt},
            {QStringLiteral("2024-3-10x"), std::nullopt},
            {QStringLiteral("0000-01-01"), std::nullopt},
            {QStringLiteral("\uFF12\uFF10\uFF12\uFF14-03-10"), std::nullopt},
            {QStringLiteral("abcdefghij"), std::nullopt},
            {std::nullopt, std::nullopt},
        };
        for (const auto& c : cases) {
            const auto got = P::day(c.text, here);
            EXPECT_EQ(got.has_value(), c.expected.has_value())
                << zone << ' ' << c.text.value_or("(absent)").toStdString();
            // Values are compared when both exist; a difference in presence has already failed
            // above, without an empty optional being dereferenced.
            if (got && c.expected) {
                EXPECT_EQ(*got, *c.expected) << zone << ' ' << c.text->toStdString();
                EXPECT_EQ(got->toTimeZone(here.zone).time(), QTime(12, 0));
            }
        }
    }
}

TEST(GoogleCommunicationPresentation, WallClockTakesTheFirstOfRepeatedTimesAndTheJumpOfMissingOnes)
{
    const QTimeZone newYork("America/New_York");
    const QTimeZone auckland("Pacific/Auckland");
    // At 02:00 New York jumps to 03:00, so 02:30 does not occur; the result is the jump itself,
    // 07:00Z, and not 03:30 local time.
    EXPECT_EQ(P::wallClock(QDate(2024, 3, 10), QTime(2, 30), newYork), utc("2024-03-10T07:00:00Z"));
    // 01:30 occurs twice this night, at 05:30Z in summer time and at 06:30Z in standard time; the
    // earlier one is taken.
    EXPECT_EQ(P::wallClock(QDate(2024, 11, 3), QTime(1, 30), newYork), utc("2024-11-03T05:30:00Z"));
    // The same two rules in Auckland, where the September change skips 02:30 and the April change
    // repeats it. With offsets of +12 and +13 before the change, the UTC date is the day before.
    EXPECT_EQ(P::wallClock(QDate(2024, 9, 29), QTime(2, 30), auckland), utc("2024-09-28T14:00:00Z"));
    EXPECT_EQ(P::wallClock(QDate(2024, 4, 7), QTime(2, 30), auckland), utc("2024-04-06T13:30:00Z"));
    EXPECT_EQ(P::wallClock(QDate(2024, 7, 1), QTime(12, 0), auckland), utc("2024-07-01T00:00:00Z"));
}

TEST(GoogleCommunicationPresentation, DayFollowsTheDeviceZoneWhenNoneIsGiven)
{
    // The calls below pass no calendar, so the pinned zone decides: noon at +12 is midnight UTC.
    test::ScopedLocale pinned("en_US", "Pacific/Auckland");
    EXPECT_EQ(P::day(QStringLiteral("2024-07-01")), utc("2024-07-01T00:00:00Z"));
    EXPECT_EQ(P::dayLabel(QStringLiteral("2024-07-01")), QStringLiteral("Jul 1, 2024"));
}

TEST(GoogleCommunicationPresentation, DayLabelUsesTheLocalesAbbreviatedDate)
{
    EXPECT_EQ(P::dayLabel(QStringLiteral("2024-03-10"), device("America/New_York")), QStringLiteral("Mar 10, 2024"));
    EXPECT_EQ(P::dayLabel(QStringLiteral("2024-03-10"), device("Europe/Berlin", "de_DE")),
              QStringLiteral("10.03.2024"));
    EXPECT_EQ(P::dayLabel(std::nullopt, device("Europe/Berlin")), std::nullopt);
    EXPECT_EQ(P::dayLabel(QStringLiteral("2024-13-01"), device("Europe/Berlin")), std::nullopt);
}

TEST(GoogleCommunicationPresentation, InstantNeedsAZoneAndTakesFractionsOrNot)
{
    EXPECT_EQ(P::instant(QStringLiteral("2025-03-14T09:30:00Z")), utc("2025-03-14T09:30:00Z"));
    EXPECT_EQ(P::instant(QStringLiteral("2025-03-14T09:30:00.250+02:00")), utc("2025-03-14T07:30:00.250Z"));
    EXPECT_EQ(P::instant(QStringLiteral("2025-03-14")), std::nullopt);
    // Without a zone the text names no single moment, so it is refused rather than read in the
    // device's zone.
    EXPECT_EQ(P::instant(QStringLiteral("2025-03-14T09:30:00")), std::nullopt);
    EXPECT_EQ(P::instant(std::nullopt), std::nullopt);
}

TEST(GoogleCommunicationPresentation, CalendarTimeShowsTimesOnlyAndFallsBackInWords)
{
    // The start decides the form: a bare date means all day even if the end has a time, and an
    // absent or zoneless start makes the time unavailable even if the end is readable. An end that
    // is no instant is left out. New York is at -4 here, so 13:30Z shows as 9:30 AM; the end two
    // days later, 15:00Z, shows as 11:00 AM with no hint of its day.
    const struct {
        std::optional<QString> start, end;
        const char* expected;
    } cases[] = {
        {std::nullopt, QStringLiteral("2025-03-14T10:00:00Z"), "Time unavailable"},
        {QStringLiteral("2025-03-14"), QStringLiteral("2025-03-15"), "All day"},
        {QStringLiteral("2025-03-14"), QStringLiteral("2025-03-14T10:00:00Z"), "All day"},
        {QStringLiteral("2025-03-14T13:30:00Z"), std::nullopt, "9:30 AM"},
        {QStringLiteral("2025-03-14T13:30:00Z"), QStringLiteral("not a time"), "9:30 AM"},
        {QStringLiteral("2025-03-14T13:30:00Z"), QStringLiteral("2025-03-15"), "9:30 AM"},
        {QStringLiteral("2025-03-14T13:30:00Z"), QStringLiteral("2025-03-16T15:00:00.000Z"), "9:30 AM \u2013 11:00 AM"},
        {QStringLiteral("2025-03-14T13:30"), QStringLiteral("2025-03-14T15:00:00Z"), "Time unavailable"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::plainSpaces(P::calendarTime(event("e", c.start, c.end), device("America/New_York"))),
                  QString::fromUtf8(c.expected))
            << c.start.value_or("(absent)").toStdString();
}

TEST(GoogleCommunicationPresentation, RangeRunsFromLocalMidnightOverWholeDaysAcrossClockChanges)
{
    // In the first row 15:00Z is 10:00 in New York, whose day began at 05:00Z under -5. Seven
    // calendar days on, midnight falls at 04:00Z under -4, so the range lasts 7 * 24 - 1 = 167
    // hours. Auckland gains an hour in April and gives 169; in July nothing changes and it is 168.
    const struct {
        const char* zone;
        const char* instant;
        const char* start;
        const char* end;
        qint64 hours;
    } cases[] = {
        {"America/New_York", "2024-03-08T15:00:00Z", "2024-03-08T05:00:00Z", "2024-03-15T04:00:00Z", 167},
        {"Europe/Berlin", "2024-03-28T12:00:00Z", "2024-03-27T23:00:00Z", "2024-04-03T22:00:00Z", 167},
        {"Pacific/Auckland", "2024-04-05T00:00:00Z", "2024-04-04T11:00:00Z", "2024-04-11T12:00:00Z", 169},
        {"Pacific/Auckland", "2024-07-01T00:00:00Z", "2024-06-30T12:00:00Z", "2024-07-07T12:00:00Z", 168},
    };
    for (const auto& c : cases) {
        const auto [start, end] = P::range(utc(c.instant), 7, device(c.zone));
        EXPECT_EQ(start, QLatin1StringView(c.start)) << c.zone;
        EXPECT_EQ(end, QLatin1StringView(c.end)) << c.zone;
        // Compares the two expected texts with each other, not with the result, so the hours
        // column confirms which rows span a clock change.
        EXPECT_EQ(utc(c.start).secsTo(utc(c.end)), c.hours * 3600) << c.zone;
    }
}

TEST(GoogleCommunicationPresentation, SafeURLTakesOnlyHttpsWithAHostAndNoUserInfo)
{
    // The scheme is matched as written, so HTTPS in capitals is refused although URL schemes
    // ignore case. An @ before the host is refused even with nothing in front of it: what precedes
    // it is user info, so the name a reader sees first need not be the host.
    const struct {
        std::optional<QString> text;
        bool accepted;
    } cases[] = {
        {QStringLiteral("https://meet.example.com/abc-defg"), true},
        {QStringLiteral("HTTPS://meet.example.com/abc"), false},
        {QStringLiteral("http://meet.example.com/abc"), false},
        {QStringLiteral("https://user:pw@meet.example.com/"), false},
        {QStringLiteral("https://trusted.example@attacker.example/"), false},
        {QStringLiteral("https://@meet.example.com/"), false},
        {QStringLiteral("https:///path"), false},
        {QStringLiteral("mailto:ana@example.com"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("meet.example.com/abc"), false},
        {std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(P::safeURL(c.text).has_value(), c.accepted) << c.text.value_or("(absent)").toStdString();
}

TEST(GoogleCommunicationPresentation, InitialsTakeTheFirstCharacterOfTwoWords)
{
    // Words end at whitespace and at @, and empty ones are skipped, so @@x has the single word x.
    // Upper-casing can lengthen a letter: ß becomes SS, hence SSN. The flag is one visible
    // character made of two code points, which must not be torn apart.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Ana Lima", "AL"},
        {"ana lima silva", "AL"},
        {"ana@example.com", "AE"},
        {"  \t ", ""},
        {"", ""},
        {"\xC3\x9F"
         "ig name",
         "SSN"},
        {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7 flag", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"
                                                  "F"},
        {"@@x", "X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(P::initials(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(GoogleCommunicationPresentation, WeekStartFollowsTheLocalesFirstWeekday)
{
    // 13 March 2024 is a Wednesday. With weeks starting on Sunday the result is midnight of 10
    // March, still at -5 because the clocks change two hours later, so 05:00Z.
    EXPECT_EQ(P::weekStart(utc("2024-03-13T17:00:00Z"), device("America/New_York", "en_US")),
              utc("2024-03-10T05:00:00Z"));
    // With weeks starting on Monday it is midnight of 11 March at +1, which is 23:00Z on the 10th.
    EXPECT_EQ(P::weekStart(utc("2024-03-13T17:00:00Z"), device("Europe/Berlin", "de_DE")), utc("2024-03-10T23:00:00Z"));
    // Sunday in New York is still the first day of its own week.
    EXPECT_EQ(P::weekStart(utc("2024-03-11T03:00:00Z"), device("America/New_York", "en_US")),
              utc("2024-03-10T05:00:00Z"));
}

TEST(GoogleCommunicationPresentation, DayKeysAreLocalCalendarDays)
{
    // This instant is 23:30 on 9 March in New York and 17:30 on 10 March in Auckland, so the two
    // keys differ.
    const QDateTime lateEvening = utc("2024-03-10T04:30:00Z");
    EXPECT_EQ(P::dateKey(lateEvening, device("America/New_York")), QStringLiteral("2024-03-09"));
    EXPECT_EQ(P::dateKey(lateEvening, device("Pacific/Auckland")), QStringLiteral("2024-03-10"));

    const DeviceCalendar newYork = device("America/New_York");
    // A date-only start is passed through as written, so 30 February keeps its text here although
    // day() refuses it; a start with a time is first moved to the device's zone.
    EXPECT_EQ(P::eventDay(event("a", QStringLiteral("2024-02-30")), newYork), QStringLiteral("2024-02-30"));
    EXPECT_EQ(P::eventDay(event("b", QStringLiteral("2024-03-10T04:30:00Z")), newYork), QStringLiteral("2024-03-09"));
    EXPECT_EQ(P::eventDay(event("c", QStringLiteral("tomorrow!")), newYork), QString());
    EXPECT_EQ(P::eventDay(event("d", std::nullopt), newYork), QString());
}

TEST(GoogleCommunicationPresentation, OrderedEventsPutAllDayFirstThenUnstartedThenTimedByInstant)
{
    EXPECT_EQ(
        ids(P::orderedCalendarEvents({event("timed", QStringLiteral("2024-03-10T09:00:00Z")),
                                      event("none", std::nullopt), event("allday", QStringLiteral("2024-03-10"))})),
        (std::vector<QString>{"allday", "none", "timed"}));
    // 10:00 at +02:00 is 08:00Z, so it comes before 09:00Z although its text sorts later. The
    // all-day event of 11 March precedes both, since the group counts before the date.
    EXPECT_EQ(ids(P::orderedCalendarEvents({event("utc9", QStringLiteral("2024-03-10T09:00:00Z")),
                                            event("plus2at10", QStringLiteral("2024-03-10T10:00:00+02:00")),
                                            event("later", QStringLiteral("2024-03-11")),
                                            event("earlier", QStringLiteral("2024-03-09"))})),
              (std::vector<QString>{"earlier", "later", "plus2at10", "utc9"}));
    // Equal instants written differently keep their order.
    EXPECT_EQ(ids(P::orderedCalendarEvents({event("first", QStringLiteral("2024-03-10T12:00:00+02:00")),
                                            event("second", QStringLiteral("2024-03-10T10:00:00.000Z")),
                                            event("empty", QString()), event("none", std::nullopt)})),
              (std::vector<QString>{"empty", "none", "first", "second"}));
    // An unreadable start stands among the timed ones by its text.
    EXPECT_EQ(ids(P::orderedCalendarEvents({event("b", QStringLiteral("2024-03-10T11:00:00Z")),
                                            event("zoneless", QStringLiteral("2024-03-10T10:30:00")),
                                            event("a", QStringLiteral("2024-03-10T10:00:00Z"))})),
              (std::vector<QString>{"a", "zoneless", "b"}));
}

TEST(GoogleCommunicationPresentation, OrderedEventsStayAPermutationWhenTextAndInstantDisagree)
{
    // Offsets make instant order and text order differ, and zoneless starts compare by text:
    // no consistent order exists for such a mix, and the list must still come back whole.
    std::mt19937 random(7);
    // The fixed seed gives the same list on each run. Such a mix can form a circle: 10:00+09:00 is
    // 01:00Z and precedes 02:00Z by instant, 02:00Z precedes zoneless 05:00 by text, and 05:00
    // precedes 10:00+09:00 by text. Passing a comparison like that to std::sort is undefined
    // behaviour.
    std::vector<NativeCalendarEvent> events;
    for (int i = 0; i < 2000; ++i) {
        const int hour = int(random() % 24);
        const int kind = int(random() % 4);
        const QString time = QStringLiteral("2024-03-10T%1:%2:00")
                                 .arg(hour, 2, 10, QLatin1Char('0'))
                                 .arg(int(random() % 60), 2, 10, QLatin1Char('0'));
        const QString start = kind == 0   ? time
                              : kind == 1 ? time + QStringLiteral("+09:00")
                              : kind == 2 ? time + u'Z'
                                          : QStringLiteral("2024-03-%1").arg(hour + 1, 2, 10, QLatin1Char('0'));
        events.push_back(event("", start));
        // The ids are the indexes 0 to 1999, all different, so the size of the set below reveals a
        // lost or doubled event.
        events.back().id = QString::number(i);
    }
    const auto ordered = P::orderedCalendarEvents(events);
    ASSERT_EQ(ordered.size(), events.size());
    std::set<QString> seen;
    for (const auto& e : ordered)
        seen.insert(e.id);
    EXPECT_EQ(seen.size(), events.size());
    qint64 previous = std::numeric_limits<qint64>::min();
    for (const auto& e : ordered) {
        // Starts without an instant, the all-day and the zoneless ones, are passed over; the
        // others must still ascend among themselves, with equal instants allowed.
        if (const auto at = P::instant(e.start)) {
            EXPECT_GE(at->toMSecsSinceEpoch(), previous);
            previous = at->toMSecsSinceEpoch();
        }
    }
}

TEST(GoogleCommunicationPresentation, CalendarHandoffTakesOnlyPlainIdentifiers)
{
    // Accepted lengths run from 1 to 1024. pathID would encode a dot, slash or space, but here one
    // such character refuses the whole id.
    EXPECT_FALSE(P::supportsCalendarHandoff(u""));
    EXPECT_TRUE(P::supportsCalendarHandoff(QString(1024, u'a')));
    EXPECT_FALSE(P::supportsCalendarHandoff(QString(1025, u'a')));
    EXPECT_TRUE(P::supportsCalendarHandoff(u"abc_-9XYZ"));
    for (const char16_t* id : {u"a.b", u"a@b", u"a/b", u"\u00E9", u"a b"})
        EXPECT_FALSE(P::supportsCalendarHandoff(id));
}

/*
 * Turns the date, time, link and id texts of the Google screens into labels, day keys, ranges and
 * an ordered event list. Text that cannot be read gives an empty result, which calendarTime
 * replaces with a fixed wording. Event starts are first split by isDateOnly: a date alone keeps
 * its written day, while a date-time is read as an instant and shown in the device's zone. No
 * state is kept between calls; zone and locale come in with the device argument.
 */
#include "TessaryCore/google/GoogleCommunicationPresentation.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/base/PathSegment.h"
#include "TessaryCore/base/SafeLink.h"
#include "TessaryCore/base/TextCount.h"

#include <QRegularExpression>

#include <algorithm>
#include <string>

namespace tessary {

namespace {

using P = GoogleCommunicationPresentation;

bool pathSafe(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Only ASCII digits count; QChar::isDigit would also accept the digits of other scripts.
int digit(QChar c)
{
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
}

// Text order: Unicode scalars after canonical composition.
std::u32string orderKey(const QString& text)
{
    // Composition leaves ASCII text unchanged, so the work is skipped for it.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    // Comparing UTF-16 units would put characters beyond U+FFFF, stored as surrogates from U+D800
    // on, before those at U+E000 to U+FFFF. Whole scalars keep the order right.
    const QList<uint> scalars = (ascii ? text : text.normalized(QString::NormalizationForm_C)).toUcs4();
    return std::u32string(scalars.cbegin(), scalars.cend());
}

} // namespace

QString P::pathID(QStringView id)
{
    return percentEncodedIdentifier(id);
}

// Only the length is tested, ten characters as a reader counts them, so "abcdefghij" passes too;
// dateOnly checks the digits and dashes.
bool P::isDateOnly(QStringView text)
{
    if (text.size() < 10)
        return false;
    // Ten ASCII units without a CR LF pair are ten characters; anything else is counted.
    if (text.size() == 10 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })
        && !text.contains(u"\r\n"))
        return true;
    // Eleven are asked for so that a longer text counts 11 and is told apart from one of exactly
    // ten.
    return graphemePrefix(text, 11).count == 10;
}

std::optional<QDate> P::dateOnly(QStringView text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const qsizetype starts[3] = {0, 5, 8};
    const qsizetype lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (qsizetype i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const int d = digit(text[i]);
            if (d < 0)
                return std::nullopt;
            parts[p] = parts[p] * 10 + d;
        }
    }
    // QDate refuses a day the month does not have instead of rolling it over.
    const QDate date(parts[0], parts[1], parts[2]);
    if (parts[0] < 1 || !date.isValid())
        return std::nullopt;
    return date;
}

// Finds the UTC instant at which the zone's clocks show the given date and time. The wall time is
// first read as UTC, then the offsets in force a day earlier and a day later are each subtracted,
// and a candidate stands only if the zone really has that offset then. In a repeated hour both
// stand and the earlier wins: when +2 changes to +1 at 01:00 UTC, 02:30 gives 00:30 and 01:30 UTC,
// and 00:30 is taken.
std::optional<QDateTime> P::wallClock(QDate date, QTime time, const QTimeZone& zone)
{
    const QDateTime asUTC(date, time, QTimeZone::utc());
    if (!asUTC.isValid())
        return std::nullopt;
    const qint64 target = asUTC.toSecsSinceEpoch();
    const int before = zone.offsetFromUtc(asUTC.addDays(-1));
    const int after = zone.offsetFromUtc(asUTC.addDays(1));
    std::optional<qint64> first;
    for (const int offset : {before, after}) {
        const qint64 candidate = target - offset;
        if (zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(candidate, QTimeZone::utc())) == offset)
            first = first ? std::min(*first, candidate) : candidate;
    }
    if (first)
        return QDateTime::fromSecsSinceEpoch(*first, QTimeZone::utc());
    // The wall time falls in a gap: the clocks jump past it at the next transition.
    const QTimeZone::OffsetData jump =
        zone.nextTransition(QDateTime::fromSecsSinceEpoch(target - std::max(before, after) - 1, QTimeZone::utc()));
    // When +1 changes to +2 at 01:00 UTC, a wall time of 02:30 does not exist. The search starts
    // at 00:29:59 UTC and finds 01:00 UTC, when the clocks show 03:00.
    if (!jump.atUtc.isValid())
        return std::nullopt;
    return jump.atUtc;
}

// Only the first ten characters are read, so a full date-time gives the day as written, without
// conversion to the device's zone. Noon stands for the day because it lies far from the clock
// changes around midnight.
std::optional<QDateTime> P::day(const std::optional<QString>& text, const DeviceCalendar& device)
{
    if (!text || text->size() < 10)
        return std::nullopt;
    const GraphemePrefix leading = graphemePrefix(*text, 10);
    if (leading.count < 10)
        return std::nullopt;
    const auto date = dateOnly(QStringView(*text).first(leading.units));
    if (!date)
        return std::nullopt;
    return wallClock(*date, QTime(12, 0), device.zone);
}

std::optional<QString> P::dayLabel(const std::optional<QString>& text, const DeviceCalendar& device)
{
    const auto noon = day(text, device);
    if (!noon)
        return std::nullopt;
    return formatMediumDate(*noon, device.zone, device.locale);
}

std::optional<QDateTime> P::instant(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return parseInternetDateTime(*text);
}

QString P::calendarTime(const NativeCalendarEvent& event, const DeviceCalendar& device)
{
    if (!event.start)
        return QStringLiteral("Time unavailable");
    if (isDateOnly(*event.start))
        return QStringLiteral("All day");
    const auto start = instant(event.start);
    if (!start)
        return QStringLiteral("Time unavailable");
    const QString startText = formatShortTime(*start, device.zone, device.locale);
    const auto end = instant(event.end);
    // A missing or unreadable end still leaves the start worth showing.
    if (!end)
        return startText;
    return startText + QStringLiteral(" \u2013 ") + formatShortTime(*end, device.zone, device.locale);
}

// The days are counted on the calendar and not as 24 hours each, so a range over a clock change
// still ends at a start of day. The end is the start of the day after the last one.
std::pair<QString, QString> P::range(const QDateTime& instant, int days, const DeviceCalendar& device)
{
    const QDate first = instant.toTimeZone(device.zone).date();
    const QDateTime start = first.startOfDay(device.zone);
    const QDateTime end = first.addDays(days).startOfDay(device.zone);
    return {formatInternetDateTime(start), formatInternetDateTime(end)};
}

std::optional<QUrl> P::safeURL(const std::optional<QString>& text)
{
    // The scheme is compared as written: the parser lowers it.
    if (!text || !text->startsWith(QLatin1StringView("https:")))
        return std::nullopt;
    // Strict mode rejects malformed text, where the default mode would try to repair it.
    const QUrl url(*text, QUrl::StrictMode);
    if (!isSafeLink(url))
        return std::nullopt;
    return url;
}

// Takes the first character of up to two words, split at white space and "@", so "ada@mail" gives
// "AM". Whole graphemes are taken so that a combined character is not cut apart.
QString P::initials(QStringView text)
{
    QString out;
    int words = 0;
    qsizetype i = 0;
    while (i < text.size() && words < 2) {
        while (i < text.size() && (text[i].isSpace() || text[i] == u'@'))
            ++i;
        if (i == text.size())
            break;
        const QStringView first = firstGrapheme(text.sliced(i));
        out += first.toString().toUpper();
        ++words;
        while (i < text.size() && !text[i].isSpace() && text[i] != u'@')
            ++i;
    }
    return out;
}

QDateTime P::weekStart(const QDateTime& instant, const DeviceCalendar& device)
{
    const QDate date = instant.toTimeZone(device.zone).date();
    // Adding 7 keeps the difference from going negative: with weeks starting on Sunday (7), a
    // Wednesday (3) gives (3 - 7 + 7) % 7 = 3 days back.
    const int back = (date.dayOfWeek() - int(device.locale.firstDayOfWeek()) + 7) % 7;
    return date.addDays(-back).startOfDay(device.zone);
}

// The zero padding gives the key the same shape as a yyyy-mm-dd all-day start, which eventDay
// returns unchanged, so both kinds of event can share a day.
QString P::dateKey(const QDateTime& instant, const DeviceCalendar& device)
{
    const QDate date = instant.toTimeZone(device.zone).date();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString P::eventDay(const NativeCalendarEvent& event, const DeviceCalendar& device)
{
    if (!event.start)
        return QString();
    if (isDateOnly(*event.start))
        return *event.start;
    const auto start = instant(event.start);
    return start ? dateKey(*start, device) : QString();
}

// All-day events come first, then those without a start, then the timed and unreadable ones
// merged. Equal keys keep their incoming order within a run, as the sorts are stable.
std::vector<NativeCalendarEvent> P::orderedCalendarEvents(std::vector<NativeCalendarEvent> events)
{
    // Each start is read once. All-day events go by their text and timed ones by their
    // instant; a start that does not read is placed among the timed ones by its text. Those
    // two orders need not agree with each other, and a sort given both at once could run
    // outside the list, so the two runs are sorted apart and merged by text.
    struct Keyed {
        std::size_t index;
        qint64 msecs;
        std::u32string text;
    };
    std::vector<Keyed> allDay, unstarted, timed, unread;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::optional<QString>& start = events[i].start;
        if (!start || start->isEmpty()) {
            unstarted.push_back({i, 0, {}});
        } else if (isDateOnly(*start)) {
            allDay.push_back({i, 0, orderKey(*start)});
        } else if (const auto at = parseInternetDateTime(*start)) {
            timed.push_back({i, at->toMSecsSinceEpoch(), {}});
        } else {
            unread.push_back({i, 0, orderKey(*start)});
        }
    }
    const auto byText = [](const Keyed& a, const Keyed& b) { return a.text < b.text; };
    std::stable_sort(allDay.begin(), allDay.end(), byText);
    std::stable_sort(unread.begin(), unread.end(), byText);
    std::stable_sort(timed.begin(), timed.end(), [](const Keyed& a, const Keyed& b) { return a.msecs < b.msecs; });

    std::vector<NativeCalendarEvent> out;
    out.reserve(events.size());
    // Each index sits in exactly one run, so no event is moved out twice.
    const auto take = [&](const Keyed& keyed) { out.push_back(std::move(events[keyed.index])); };
    for (const Keyed& keyed : allDay)
        take(keyed);
    for (const Keyed& keyed : unstarted)
        take(keyed);
    auto r = timed.begin();
    auto u = unread.begin();
    std::u32string readText;
    while (r != timed.end() || u != unread.end()) {
        // The text is read from the event itself, which works because the event at r has not been
        // moved out yet.
        if (u != unread.end() && r != timed.end())
            readText = orderKey(*events[r->index].start);
        // On equal text the timed event goes first.
        if (r == timed.end() || (u != unread.end() && u->text < readText))
            take(*u++);
        else
            take(*r++);
    }
    return out;
}

bool P::supportsCalendarHandoff(QStringView id)
{
    if (id.isEmpty() || id.size() > 1024)
        return false;
    // The range test has to precede the cast to char, which would drop the high byte and let
    // U+0141 pass as "A".
    return std::all_of(id.begin(), id.end(), [](QChar c) { return c.unicode() < 0x80 && pathSafe(char(c.unicode())); });
}

} // namespace tessary

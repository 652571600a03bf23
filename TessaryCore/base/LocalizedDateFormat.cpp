/*
 * Words dates, times and elapsed spans for a locale through ICU. Most date functions take a
 * formatter from a per-thread cache, fixed to GMT, and feed it the wall time of the wanted zone
 * posing as GMT. formatDatePattern instead builds its own formatter and gives it the real zone and
 * instant. When ICU cannot provide a formatter, the functions fall back to plainer text rather
 * than fail.
 */
#include "TessaryCore/base/LocalizedDateFormat.h"

#include "TessaryCore/base/IcuText.h"

#include <unicode/datefmt.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/dtptngen.h>
#include <unicode/simpleformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/simpletz.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tessary {

namespace {

// The wall time in `zone`, as an instant of the same wall time in GMT: formatted in GMT it
// reads as in `zone`, with no dependence on which zone identifiers ICU knows.
UDate wallTime(const QDateTime& dateTime, const QTimeZone& zone)
{
    // For 12:00Z and a zone at +02:00 the local time is 14:00, and the result is the instant
    // 14:00Z.
    const QDateTime local = dateTime.toTimeZone(zone);
    return UDate(QDateTime(local.date(), local.time(), QTimeZone::utc()).toMSecsSinceEpoch());
}

// Making a formatter costs far more than formatting, and lists format one date a row: each
// thread keeps the formatters it made, by locale and pattern. A handful of patterns are used,
// so the cache stays small; it starts over if it ever grows.
icu::DateFormat* cachedFormat(const std::string& key, const std::function<icu::DateFormat*()>& make)
{
    // The cache owns the formatters. A returned pointer is good only until a later call on the
    // same thread clears the map, so callers use it at once and don't keep it.
    thread_local std::map<std::string, std::unique_ptr<icu::DateFormat>> formats;
    if (const auto found = formats.find(key); found != formats.end())
        return found->second.get();
    if (formats.size() >= 64)
        formats.clear();
    // A failed make is not stored, so the next call with the key tries again.
    std::unique_ptr<icu::DateFormat> made(make());
    if (!made)
        return nullptr;
    // The formatter takes ownership of the zone, and ICU's GMT object is shared, hence the clone.
    made->adoptTimeZone(icu::TimeZone::getGMT()->clone());
    return formats.emplace(key, std::move(made)).first->second.get();
}

} // namespace

QString formatMediumDate(const QDateTime& dateTime, const QTimeZone& zone, const QLocale& locale)
{
    const std::string name = locale.name().toStdString();
    // The prefix keeps the styles of one locale apart in the shared cache; each function needs its
    // own.
    icu::DateFormat* format = cachedFormat("medium|" + name, [&name] {
        return icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icu::Locale(name.c_str()));
    });
    // The fallback still shows the date in the wanted zone.
    if (!format)
        return dateTime.toTimeZone(zone).date().toString(Qt::ISODate);
    icu::UnicodeString out;
    format->format(wallTime(dateTime, zone), out);
    return fromIcu(out);
}

QString formatShortTime(const QDateTime& dateTime, const QTimeZone& zone, const QLocale& locale)
{
    const std::string name = locale.name().toStdString();
    icu::DateFormat* format = cachedFormat("short-time|" + name, [&name] {
        return icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale(name.c_str()));
    });
    if (!format)
        return dateTime.toTimeZone(zone).time().toString(QStringLiteral("HH:mm"));
    icu::UnicodeString out;
    format->format(wallTime(dateTime, zone), out);
    return fromIcu(out);
}

QString formatMediumDateTime(const QDateTime& dateTime, const QTimeZone& zone, const QLocale& locale)
{
    const std::string name = locale.name().toStdString();
    icu::DateFormat* format = cachedFormat("medium-short|" + name, [&name] {
        return icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort,
                                                       icu::Locale(name.c_str()));
    });
    if (!format)
        return dateTime.toTimeZone(zone).toString(Qt::ISODate);
    icu::UnicodeString out;
    format->format(wallTime(dateTime, zone), out);
    return fromIcu(out);
}

QString formatAbbreviatedDateAtTime(const QDateTime& dateTime, const QTimeZone& zone, const QLocale& locale)
{
    const std::string name = locale.name().toStdString();
    // Builds one pattern out of three: the locale's medium date, its short time and the text that
    // joins them. In English "MMM d, y" and "h:mm a" become "MMM d, y 'at' h:mm a".
    icu::DateFormat* format = cachedFormat("medium-at-short|" + name, [&name]() -> icu::DateFormat* {
        const icu::Locale icuLocale(name.c_str());
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(icuLocale, status));
        std::unique_ptr<icu::DateFormat> date(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icuLocale));
        std::unique_ptr<icu::DateFormat> time(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icuLocale));
        auto* datePattern = dynamic_cast<icu::SimpleDateFormat*>(date.get());
        auto* timePattern = dynamic_cast<icu::SimpleDateFormat*>(time.get());
        // The casts also give null when ICU made no date or time format, so this one test covers
        // every failure so far.
        if (U_FAILURE(status) || !datePattern || !timePattern)
            return nullptr;
        // The long style's glue ("{1} 'at' {0}") around the medium date and the short time.
        const icu::UnicodeString glue = generator->getDateTimeFormat(UDAT_LONG, status);
        // The glue must take exactly two arguments, or the status turns to a failure.
        const icu::SimpleFormatter joined(glue, 2, 2, status);
        if (U_FAILURE(status))
            return nullptr;
        icu::UnicodeString dateText, timeText, pattern;
        datePattern->toPattern(dateText);
        timePattern->toPattern(timeText);
        // The time goes first because it fills {0}; the date fills {1}.
        joined.format(timeText, dateText, pattern, status);
        auto made = std::make_unique<icu::SimpleDateFormat>(pattern, icuLocale, status);
        // On failure `made` still owns the formatter and frees it; on success ownership passes to
        // the cache.
        return U_FAILURE(status) ? nullptr : made.release();
    });
    // The medium date-time has its own cache entry and its own fallback.
    if (!format)
        return formatMediumDateTime(dateTime, zone, locale);
    icu::UnicodeString out;
    format->format(wallTime(dateTime, zone), out);
    return fromIcu(out);
}

QString formatDateTemplate(const QDateTime& dateTime, QStringView skeleton, const QTimeZone& zone,
                           const QLocale& locale)
{
    const std::string name = locale.name().toStdString();
    // The skeleton is part of the key, so each distinct one takes a cache slot. The lambda may
    // hold the view because it runs, if at all, before cachedFormat returns.
    icu::DateFormat* format = cachedFormat(
        "skeleton|" + name + "|" + skeleton.toString().toStdString(), [&name, skeleton]() -> icu::DateFormat* {
            const icu::Locale icuLocale(name.c_str());
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::DateTimePatternGenerator> generator(
                icu::DateTimePatternGenerator::createInstance(icuLocale, status));
            if (U_FAILURE(status))
                return nullptr;
            // A skeleton names the wanted fields, not their order: "MMMd" becomes "MMM d" in
            // English and "d. MMM" in German.
            const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
            if (U_FAILURE(status))
                return nullptr;
            auto made = std::make_unique<icu::SimpleDateFormat>(pattern, icuLocale, status);
            return U_FAILURE(status) ? nullptr : made.release();
        });
    if (!format)
        return dateTime.toTimeZone(zone).toString(Qt::ISODate);
    icu::UnicodeString out;
    format->format(wallTime(dateTime, zone), out);
    return fromIcu(out);
}

// Uses the pattern as written, with only names and digits following the locale. The formatter is
// made anew on each call.
QString formatDatePattern(const QDateTime& dateTime, QStringView pattern, const QTimeZone& zone, const QLocale& locale)
{
    const std::string name = locale.name().toStdString();
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(toIcu(pattern), icu::Locale(name.c_str()), status);
    if (U_FAILURE(status))
        return dateTime.toTimeZone(zone).toString(Qt::ISODate);
    // A zone Qt knows is given to ICU by its identifier; one without (a bare offset) by its offset.
    const QByteArray id = zone.id();
    std::unique_ptr<icu::TimeZone> icuZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.constData())));
    // For an identifier it does not know, ICU returns its unknown zone rather than null, so both
    // are tested.
    if (!icuZone || *icuZone == icu::TimeZone::getUnknown()) {
        // Qt gives seconds and ICU wants milliseconds: +05:30 is 19800 and becomes 19800000. The
        // offset is the one in force at this date.
        icuZone.reset(new icu::SimpleTimeZone(zone.offsetFromUtc(dateTime) * 1000, icu::UnicodeString(u"GMT")));
    }
    format.adoptTimeZone(icuZone.release());
    icu::UnicodeString out;
    // The true instant is passed, not wallTime(): this formatter has the real zone, and the offset
    // would count twice.
    format.format(UDate(dateTime.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

namespace {

// The unit, in seconds, that formatElapsed words `seconds` in.
qint64 elapsedUnit(qint64 seconds)
{
    // The limits belong to the larger unit: 59 stays in seconds, 60 is a minute, 3600 an hour and
    // 86400 a day. Wording and refresh time both use this choice, so they change together.
    return seconds < 60 ? 1 : seconds < 3600 ? 60 : seconds < 86400 ? 3600 : 86400;
}

} // namespace

QString formatElapsed(qint64 seconds, const QLocale& locale)
{
    // A start that lies in the future reads as 0 seconds.
    seconds = std::max<qint64>(0, seconds);
    UErrorCode status = U_ZERO_ERROR;
    const qint64 unitSeconds = elapsedUnit(seconds);
    // Whole units only, rounded down: 119 seconds is 1 minute.
    const qint64 amount = seconds / unitSeconds;
    icu::MeasureUnit* unit = unitSeconds == 1      ? icu::MeasureUnit::createSecond(status)
                             : unitSeconds == 60   ? icu::MeasureUnit::createMinute(status)
                             : unitSeconds == 3600 ? icu::MeasureUnit::createHour(status)
                                                   : icu::MeasureUnit::createDay(status);
    const std::string name = locale.name().toStdString();
    thread_local std::map<std::string, std::unique_ptr<icu::MeasureFormat>> formats;
    auto found = formats.find(name);
    if (found == formats.end()) {
        UErrorCode made = U_ZERO_ERROR;
        auto format = std::make_unique<icu::MeasureFormat>(icu::Locale(name.c_str()), UMEASFMT_WIDTH_WIDE, made);
        // Unlike in cachedFormat, a failure is stored as null, so this locale gives bare numbers
        // until the map is cleared.
        if (U_FAILURE(made))
            format.reset();
        // Clearing comes before the insert, so `found` points at a live entry.
        if (formats.size() >= 16)
            formats.clear();
        found = formats.emplace(name, std::move(format)).first;
    }
    if (U_FAILURE(status) || !found->second) {
        // No measure has taken the unit yet, so it is freed here.
        delete unit;
        return QString::number(amount);
    }
    // The measure takes the unit.
    const icu::Measure measure(icu::Formattable(int64_t(amount)), unit, status);
    icu::UnicodeString out;
    icu::FieldPosition position;
    found->second->formatMeasures(&measure, 1, out, position, status);
    return U_FAILURE(status) ? QString::number(amount) : fromIcu(out);
}

// Tells how long the words of formatElapsed stay the same, so that a caller can wait exactly until
// they change.
std::chrono::milliseconds elapsedWordsChangeIn(qint64 elapsedMs)
{
    // Seconds are counted as whole ones: under a second, or before the start, it reads 0 seconds.
    if (elapsedMs < 1000)
        return std::chrono::milliseconds(1000 - elapsedMs);
    const qint64 unitMs = elapsedUnit(elapsedMs / 1000) * 1000;
    // The distance to the next whole unit: at 90000 ms the unit is 60000, the next step 120000 and
    // the wait 30000. Exactly on a step it is a full unit, never zero. At 59 minutes the next step
    // is 3600000, where the wording turns to hours.
    return std::chrono::milliseconds((elapsedMs / unitMs + 1) * unitMs - elapsedMs);
}

} // namespace tessary

/*
 * Turns health records and chart points into the texts and dates shown for them: names, day keys,
 * times, durations, values and labels. Timestamps are read and placed in a zone through
 * NativeHealthPeriod, so grouping by day, headings and chart dates agree on where a day begins.
 * Input that cannot be read leads to a fixed phrase, the raw text or no value, not to an exception
 * thrown here. The same namespace also decides which date ranges are allowed and whether points
 * can be shown together.
 */
#include "TessaryCore/health/NativeHealthDisplay.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/KnownTimeZone.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/base/LocalizedNumber.h"
#include "TessaryCore/connectors/NativeDetailDate.h"
#include "TessaryCore/health/AppleHealthCatalog.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <limits>

namespace tessary {

namespace {

// None for a missing key and for a value of another kind. Without the kind test, numberValue()
// would turn a text into a reading of 0.
std::optional<double> payloadNumber(const AppleHealthRecord& record, const char* key)
{
    const auto it = record.payload.find(QString::fromLatin1(key));
    if (it == record.payload.end() || it->second.kind() != HealthValue::Kind::number)
        return std::nullopt;
    return it->second.numberValue();
}

} // namespace

// Each word: the first letter upper case, the rest lower case.
QString NativeHealthDisplay::capitalisedWords(const QString& text)
{
    QString out = text;
    bool start = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        // Only white space starts a new word, so "low-fat milk" becomes "Low-fat Milk", and
        // capitals inside a word are lowered: "HRV" becomes "Hrv".
        if (c.isSpace()) {
            start = true;
            continue;
        }
        out[i] = start ? c.toUpper() : c.toLower();
        start = false;
    }
    return out;
}

namespace {
QString capitalised(const QString& text)
{
    return NativeHealthDisplay::capitalisedWords(text);
}
} // namespace

namespace NativeHealthDisplay {

QString shortName(QStringView identifier)
{
    if (identifier == u"HKQuantityTypeIdentifierHeartRateVariabilitySDNN")
        return QStringLiteral("Heart rate variability");
    if (identifier == u"HKQuantityTypeIdentifierStepCount")
        return QStringLiteral("Steps");
    if (identifier == u"HKQuantityTypeIdentifierActiveEnergyBurned")
        return QStringLiteral("Active energy");
    if (identifier == u"HKQuantityTypeIdentifierAppleExerciseTime")
        return QStringLiteral("Exercise");
    return name(identifier);
}

// The catalogue's name wins. Otherwise the name is derived from the identifier:
// "HKQuantityTypeIdentifierBloodTest_count" loses its prefix, is split to "Blood Test_count", then
// "Blood Test count", and ends as "Blood Test Count".
QString name(QStringView identifier)
{
    if (const HealthTypeDescriptor* known = AppleHealthCatalog::type(identifier))
        return known->name;
    QString text = identifier.toString();
    for (const char* prefix : {"HKQuantityTypeIdentifier", "HKCategoryTypeIdentifier", "HKCorrelationTypeIdentifier",
                               "HKCharacteristicTypeIdentifier"}) {
        if (text.startsWith(QLatin1StringView(prefix))) {
            text.remove(0, qsizetype(qstrlen(prefix)));
            break;
        }
    }
    // Splits only between a lower-case and an upper-case letter, so digits and runs of capitals
    // stay together: "VO2Max" is not split and ends as "Vo2max".
    static const QRegularExpression boundary(QStringLiteral("([a-z])([A-Z])"));
    text.replace(boundary, QStringLiteral("\\1 \\2"));
    text.replace(u'_', u' ');
    // Has to come last, because lowering the inner capitals removes the word boundaries that the
    // pattern looks for.
    return capitalised(text);
}

QString symbol(QStringView identifier)
{
    // The order matters: the first part found decides, so an identifier with both "sleep" and
    // "heart" in it gets the bed.
    static const std::pair<const char*, const char*> table[] = {
        {"sleep", "bed.double.fill"}, {"workout", "figure.run"}, {"heart", "heart.fill"},
        {"step", "figure.walk"},      {"energy", "flame.fill"},  {"mass", "scalemass.fill"},
    };
    for (const auto& [part, symbolName] : table)
        if (identifier.contains(QLatin1StringView(part), Qt::CaseInsensitive))
            return QString::fromLatin1(symbolName);
    return QStringLiteral("waveform.path.ecg");
}

QString recordDay(const AppleHealthRecord& record, const std::optional<QString>& timezone)
{
    // A missing start and an unreadable one end in the same phrase.
    const auto start = record.start ? NativeHealthPeriod::parse(*record.start) : std::nullopt;
    if (!start)
        return QStringLiteral("Date unavailable");
    return NativeHealthPeriod::day(*start, timezone);
}

QString recordTime(const AppleHealthRecord& record, const std::optional<QString>& timezone, const QLocale& locale)
{
    const auto start = record.start ? NativeHealthPeriod::parse(*record.start) : std::nullopt;
    if (!start)
        return QStringLiteral("Time unavailable");
    return formatShortTime(*start, NativeHealthPeriod::zone(timezone), locale);
}

QString dayHeading(QStringView day, const std::optional<QString>& timezone, const QLocale& locale)
{
    // The key becomes midnight in the zone and is formatted in that same zone; with two different
    // zones the heading could slip to a neighbouring day. A key that does not parse is shown as it
    // is, which lets the "Date unavailable" of recordDay() serve as a heading.
    const auto start = NativeHealthPeriod::dayDate(day, timezone);
    if (!start)
        return day.toString();
    return formatMediumDate(*start, NativeHealthPeriod::zone(timezone), locale);
}

// Tries the source that fits the family first. A quantity without a numeric value, a sleep record
// lacking a readable time and records of other families go on to "duration_seconds".
std::optional<QString> recordValue(const AppleHealthRecord& record, const QLocale& locale)
{
    if (record.family == u"quantity") {
        if (const auto value = payloadNumber(record, "value"))
            return summary(*value, record.type_identifier, locale);
    }
    if (record.family == u"sleep") {
        const auto start = record.start ? NativeHealthPeriod::parse(*record.start) : std::nullopt;
        const auto end = record.end ? NativeHealthPeriod::parse(*record.end) : std::nullopt;
        // Final once both times are readable: an end before the start gives a negative length, for
        // which duration() answers none, and "duration_seconds" is not tried.
        if (start && end)
            return duration(double(start->msecsTo(*end)) / 1000.0);
    }
    if (const auto seconds = payloadNumber(record, "duration_seconds"))
        return duration(*seconds);
    return std::nullopt;
}

std::optional<QString> duration(double seconds)
{
    // NaN has to be tested by name, since it passes every comparison below as false.
    if (std::isnan(seconds) || std::isinf(seconds) || seconds < 0)
        return std::nullopt;
    // Exactly zero is left out, so it shows as "0m" and not as "<1m".
    if (seconds > 0 && seconds < 60)
        return QStringLiteral("<1m");
    // Started minutes are dropped, not rounded: 5399 seconds are 89 minutes, shown as "1h 29m".
    const double minutes = std::trunc(seconds / 60.0);
    // Beyond a signed 64-bit count of minutes there is nothing sensible to show.
    if (minutes >= 9.2e18)
        return std::nullopt;
    // The limit above must be checked while the value is still a double, because converting one
    // that is out of range to an integer is undefined.
    const qint64 m = qint64(minutes);
    if (m < 60)
        return QString::number(m) + u'm';
    // Hours are not carried into days: 90000 seconds give "25h 0m".
    return QString::number(m / 60) + QStringLiteral("h ") + QString::number(m % 60) + u'm';
}

QString summary(double value, QStringView metric, const QLocale& locale)
{
    // Steps and energy are shown without a fraction, other metrics with up to two digits.
    const bool whole = metric == u"HKQuantityTypeIdentifierStepCount"
                       || metric == u"HKQuantityTypeIdentifierActiveEnergyBurned"
                       || metric == u"HKQuantityTypeIdentifierBasalEnergyBurned";
    return formatDecimal(value, 0, whole ? 0 : 2, locale);
}

QString unit(const QString& unit, QStringView metric)
{
    // Both must match, so other metrics read in "count" keep that unit.
    if (unit == u"count" && metric == u"HKQuantityTypeIdentifierStepCount")
        return QStringLiteral("steps");
    return unit;
}

QString timestamp(const QString& text, const std::optional<QString>& timezone, const QLocale& locale)
{
    const auto instant = NativeHealthPeriod::parse(text);
    if (!instant)
        return text;
    // Stricter than zone(): a missing identifier means UTC, but an unknown one returns the raw
    // text, so no time appears in a zone that was not asked for.
    const auto zone = knownTimeZone(timezone.value_or(QStringLiteral("UTC")));
    if (!zone)
        return text;
    // The template names the fields wanted, not their order; "j" stands for the hour in the
    // locale's own 12 or 24 hour form.
    return formatDateTemplate(*instant, u"yMMMdjmmss", *zone, locale);
}

} // namespace NativeHealthDisplay

namespace NativeHealthPeriod {

std::optional<QDateTime> parse(QStringView text)
{
    return parseInternetDateTime(text);
}

// Missing and unknown identifiers both give UTC, so the callers always have a zone to compute
// with.
QTimeZone zone(const std::optional<QString>& identifier)
{
    if (!identifier)
        return QTimeZone::utc();
    return knownTimeZoneOr(*identifier, QTimeZone::utc());
}

QString day(const QDateTime& instant, const std::optional<QString>& zoneID)
{
    // The zone is applied before the date is taken: 23:30 UTC on 1 March is "2024-03-02" in Berlin
    // for the year 2024.
    return instant.toTimeZone(zone(zoneID)).date().toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDateTime> dayDate(QStringView text, const std::optional<QString>& zoneID)
{
    // Only the first ten characters count, so a full timestamp is read by its written date, with
    // no shift between zones.
    const auto parts = NativeDetailDate::parts(text.left(10));
    if (!parts || !parts->year)
        return std::nullopt;
    const QDate date(*parts->year, parts->month, parts->day);
    return QDateTime(date, QTime(0, 0), zone(zoneID));
}

bool valid(const QDateTime& start, const QDateTime& end, QStringView grouping, const std::optional<QString>& zoneID)
{
    if (!start.isValid() || !end.isValid())
        return false;
    const QTimeZone z = zone(zoneID);
    // Counts calendar days in the zone, not spans of 24 hours, so a clock change does not alter
    // the result.
    const qint64 days = start.toTimeZone(z).date().daysTo(end.toTimeZone(z).date());
    if (days < 0)
        return false;
    // The difference leaves out the first day: hourly allows 1 to 7 March, a difference of 6, but
    // not 1 to 8 March.
    return days <= (grouping == u"hourly" ? 6 : 366);
}

// True when the points that have a reading share one unit and one method; an empty list passes
// too. Points in "kg" and "lb" with the same method give two keys and fail.
bool compatible(const std::vector<NativeHealthPoint>& points)
{
    QSet<QString> keys;
    for (const NativeHealthPoint& point : points) {
        // A point without a reading has nothing to draw, so its unit must not spoil the match.
        if (!point.reading())
            continue;
        keys.insert(point.unit + u':' + point.method);
        if (keys.size() >= 2)
            return false;
    }
    return true;
}

} // namespace NativeHealthPeriod

// An entry needs daily coverage of its type as well as the asked grouping among its resolutions.
// The result keeps the catalogue's order.
std::vector<NativeHealthCatalogEntry> NativeHealthStatus::metrics(QStringView grouping) const
{
    QSet<QString> covered;
    for (const AppleHealthCoverage& entry : coverage)
        if (entry.granularity == u"daily" || entry.granularity == u"hourly_daily")
            covered.insert(entry.type_identifier);
    std::vector<NativeHealthCatalogEntry> out;
    for (const NativeHealthCatalogEntry& entry : catalog) {
        if (!covered.contains(entry.identifier))
            continue;
        for (const QString& resolution : entry.summary_resolutions) {
            if (resolution == grouping) {
                out.push_back(entry);
                // Stops at the first match, so an entry that lists the grouping twice is still
                // added once.
                break;
            }
        }
    }
    return out;
}

std::optional<double> NativeHealthPoint::reading() const
{
    // For "statistics" a missing average means no reading, even if `value` is set.
    return method == u"statistics" ? average : value;
}

std::optional<QDateTime> NativeHealthPoint::instant() const
{
    return NativeHealthPeriod::parse(bucket_start);
}

std::optional<QDateTime> NativeHealthPoint::chartDate(QStringView grouping, const std::optional<QString>& zoneID) const
{
    // An hourly point sits at its own instant. Others sit at midnight of their date in the given
    // zone, whatever the hour at which their bucket starts.
    if (grouping == u"hourly")
        return instant();
    return NativeHealthPeriod::dayDate(date, zoneID);
}

QString NativeHealthPoint::label(const QLocale& locale) const
{
    const auto start = NativeHealthPeriod::parse(bucket_start);
    const auto end = NativeHealthPeriod::parse(bucket_end);
    // Both ends must be readable, even though a daily label uses neither of them.
    if (!start || !end)
        return date;
    // The point's own zone is used here, whereas chartDate() takes the zone from its caller.
    const QTimeZone zone = NativeHealthPeriod::zone(timezone);
    const bool hourly = resolution == u"hourly";
    const QString pattern = hourly ? QStringLiteral("MMM d, h:mm a zzz") : QStringLiteral("MMM d, yyyy zzz");
    if (!hourly) {
        // A daily point is labelled with its single date. If that date cannot be read, the label
        // falls through to the range from start to end.
        if (const auto day = NativeHealthPeriod::dayDate(date, timezone))
            return formatDatePattern(*day, pattern, zone, locale);
    }
    return formatDatePattern(*start, pattern, zone, locale) + QStringLiteral(" – ")
           + formatDatePattern(*end, pattern, zone, locale);
}

} // namespace tessary

#pragma once

#include "TessaryCore/health/AppleHealthRecords.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace tessary {

// A metric the backend can report. Identity: `identifier`.
struct NativeHealthCatalogEntry {
    QString identifier;
    QString name;
    QString family;
    std::vector<QString> summary_resolutions;

    bool operator==(const NativeHealthCatalogEntry&) const = default;

    TESSARY_JSON_FIELDS(NativeHealthCatalogEntry, identifier, name, family, summary_resolutions)
};

// The health reader's view of the connection.
struct NativeHealthStatus {
    bool connected = false;
    std::optional<QString> last_synced_at{};
    std::optional<QString> timezone{};
    std::vector<AppleHealthCoverage> coverage;
    std::vector<NativeHealthCatalogEntry> catalog;

    bool operator==(const NativeHealthStatus&) const = default;

    // The catalogue entries, in their order, covered "daily" or "hourly_daily" and summarised at
    // exactly this grouping.
    std::vector<NativeHealthCatalogEntry> metrics(QStringView grouping) const;

    TESSARY_JSON_FIELDS(NativeHealthStatus, connected, last_synced_at, timezone, coverage, catalog)
};

// One summary bucket of one metric. Identity: `metric` + ":" + `bucket_start`.
struct NativeHealthPoint {
    QString metric;
    QString date; // "yyyy-MM-dd"
    QString timezone;
    QString resolution;
    QString bucket_start;
    QString bucket_end;
    QString unit;
    QString method; // "statistics": the bucket's reading is its average
    std::vector<QString> sources;
    std::optional<double> value{};
    std::optional<double> average{};
    std::optional<double> minimum{};
    std::optional<double> maximum{};
    bool partial = false;

    bool operator==(const NativeHealthPoint&) const = default;

    QString id() const { return metric + u':' + bucket_start; }
    std::optional<double> reading() const;
    std::optional<QDateTime> instant() const;
    // Hourly: the bucket's start; otherwise the start of `date` in the zone of `timezone` (the
    // argument, not the point's own).
    std::optional<QDateTime> chartDate(QStringView grouping, const std::optional<QString>& timezone) const;
    // "Mar 5, 2025 PST" for a day, "Mar 5, 3:00 PM PST – Mar 5, 4:00 PM PST" for an hour.
    QString label(const QLocale& locale = QLocale()) const;

    TESSARY_JSON_FIELDS(NativeHealthPoint, metric, date, timezone, resolution, bucket_start, bucket_end, unit, method,
                        sources, value, average, minimum, maximum, partial)
};

// Names, symbols, days, times and values of health data as the reader shows them.
namespace NativeHealthDisplay {
QString shortName(QStringView identifier);
// The catalogue's name, else the identifier without its type prefix, split into capitalised words.
QString name(QStringView identifier);
QString symbol(QStringView identifier);
QString recordDay(const AppleHealthRecord& record, const std::optional<QString>& timezone);
QString recordTime(const AppleHealthRecord& record, const std::optional<QString>& timezone,
                   const QLocale& locale = QLocale());
QString dayHeading(QStringView day, const std::optional<QString>& timezone, const QLocale& locale = QLocale());
std::optional<QString> recordValue(const AppleHealthRecord& record, const QLocale& locale = QLocale());
QString summary(double value, QStringView metric, const QLocale& locale = QLocale());
QString unit(const QString& unit, QStringView metric);
QString timestamp(const QString& text, const std::optional<QString>& timezone, const QLocale& locale = QLocale());
// Every word with its first letter upper case and the rest lower case.
QString capitalisedWords(const QString& text);
// "<1m", "59m", "2h 5m"; none for a negative, infinite or not-a-number count of seconds.
std::optional<QString> duration(double seconds);
} // namespace NativeHealthDisplay

// Instants, days and requested periods of the reader.
namespace NativeHealthPeriod {
// An internet date-time with or without fractional seconds; a bare day is none.
std::optional<QDateTime> parse(QStringView text);
// The named zone, UTC without a name, offset 0 for a name no zone has.
QTimeZone zone(const std::optional<QString>& identifier);
QString day(const QDateTime& instant, const std::optional<QString>& zone);
// The start of the day written in the first ten characters, strictly "yyyy-MM-dd".
std::optional<QDateTime> dayDate(QStringView day, const std::optional<QString>& zone);
// At most seven calendar days, both ends included, for "hourly"; 367 for any other grouping.
bool valid(const QDateTime& start, const QDateTime& end, QStringView grouping, const std::optional<QString>& zone);
// Fewer than two distinct unit and method pairs among the points that have a reading.
bool compatible(const std::vector<NativeHealthPoint>& points);
} // namespace NativeHealthPeriod

} // namespace tessary

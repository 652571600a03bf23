#pragma once

#include "TessaryCore/health/AppleHealthRecords.h"
#include "TessaryCore/health/NativeHealthDisplay.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>
#include <set>
#include <vector>

namespace tessary {

// The body of a metrics answer; "points" is required.
struct HealthMetricPage {
    std::vector<NativeHealthPoint> points;

    TESSARY_JSON_FIELDS(HealthMetricPage, points)
};

// The colour family of a record's type, which the screens turn into their palette's colour.
enum class HealthRecordTint { indigo, pink, orange, accent };

// A record's title: a workout's activity, a sleep stage ("Asleep Unspecified sleep"), the
// catalogue's name of its type, else its family capitalised word by word.
QString healthRecordTitle(const AppleHealthRecord& record);
// "sleep" indigo, "heart" pink, "step" and "energy" orange, whatever the case; else the accent.
HealthRecordTint healthRecordTint(QStringView typeIdentifier);

// The row label of a record: its title, time, value and unit.
struct NativeHealthRecordLabel {
    QString title;
    QString time;
    std::optional<QString> value;
    std::optional<QString> unit;

    static NativeHealthRecordLabel of(const AppleHealthRecord& record, const std::optional<QString>& timezone,
                                      const QLocale& locale = QLocale());
};

// The detail page's texts of one record.
struct HealthRecordFacts {
    struct Fact {
        QString title;
        QString value;
    };
    struct Measurement {
        QString name;
        std::optional<QString> amount;
        std::optional<QString> minimum;
        std::optional<QString> maximum;
    };
    QString header;
    std::optional<QString> metricLabel; // "Reading" or "Duration", with metricValue
    QString metricValue;
    std::vector<Fact> summary; // Source, Started, Ended
    QString zoneCaption;
    std::vector<Measurement> measurements; // a workout's statistics, by key
    std::vector<Fact> original; // Type, then the payload by raw key

    static HealthRecordFacts of(const AppleHealthRecord& record, const std::optional<QString>& timezone,
                                const QLocale& locale = QLocale());
};

// The summary card's derived values.
namespace HealthCard {
// The metric's points, stable-sorted by `bucket_start`.
std::vector<NativeHealthPoint> cardPoints(const std::vector<NativeHealthPoint>& points, QStringView metric);
// From the earliest chart day to the day after the latest; none without a readable day.
std::optional<std::pair<QDateTime, QDateTime>> domain(const std::vector<NativeHealthPoint>& cardPoints,
                                                      const std::optional<QString>& timezone);
} // namespace HealthCard

// The metric view's pure rules.
namespace HealthMetric {
// The nearest point with a chart date to `at`; the earlier in `points` order on a tie.
std::optional<std::size_t> nearest(const std::vector<NativeHealthPoint>& points, const QDateTime& at,
                                   QStringView grouping, const std::optional<QString>& timezone);
// The selected id kept when a point still has it, else the last point's, else none.
std::optional<QString> keptSelection(const std::vector<NativeHealthPoint>& points,
                                     const std::optional<QString>& selected);
// Sorted by `bucket_start` as plain strings, stable.
void sortPoints(std::vector<NativeHealthPoint>& points);
// "8432.0", "72.5": the shortest text that reads back as the number.
QString plainValue(double value);
// The value line of a reading: the summary text and the display unit.
QString valueText(double reading, const NativeHealthPoint& point, const QLocale& locale = QLocale());
// "Daily total", "Hourly average", "Daily reading".
QString kindText(const NativeHealthPoint& point);
} // namespace HealthMetric

// The records list's paging, dedupe and search, apart from any screen. `records` grow by the pages
// merged into them; each merge costs the page, not the list (the seen set is kept).
class HealthRecordList {
public:
    const std::vector<AppleHealthRecord>& records() const { return records_; }
    const std::optional<qint64>& next() const { return next_; }
    const std::set<qint64>& consumedOffsets() const { return consumed_; }

    // Whether a load-more of `offset` may start; a first page always may (and forgets the consumed offsets).
    bool mayLoad(qint64 offset, bool loading, bool familyLoaded);
    void beginFirstPage() { consumed_.clear(); }
    // Applies a page loaded at `offset` (0 replaces the list).
    void apply(qint64 offset, AppleHealthPage page);

    // The search text of a record: title, short name, family, source and day key.
    static QString searchText(const AppleHealthRecord& record, const std::optional<QString>& timezone);
    // The indexes of the records that match `search` (as typed, case-insensitive).
    std::vector<std::size_t> filtered(const QString& search, const std::optional<QString>& timezone) const;

private:
    std::vector<AppleHealthRecord> records_;
    std::set<QString> seen_;
    std::optional<qint64> next_;
    std::set<qint64> consumed_;
};

} // namespace tessary

/*
 * Turns stored health records and chart points into the text, tints, point lists and paging
 * decisions that a reading screen shows. Record functions look fields up in the payload by key and
 * check the kind where a string or number is required, then leave wording and number formats to
 * NativeHealthDisplay; titles fall back from payload to catalogue to family. Chart helpers filter,
 * sort and measure points, skipping those without a usable date. HealthRecordList gathers pages
 * under a two-step protocol: mayLoad decides whether an offset may be fetched, and apply merges
 * the page that came back and works out the next offset.
 */
#include "TessaryCore/health/HealthReader.h"

#include "TessaryCore/base/TextSearch.h"
#include "TessaryCore/health/AppleHealthCatalog.h"

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

// The pointer refers into the record's own payload, so it must not outlive the record or a change
// to that payload. A missing key gives nullptr.
const HealthValue* payloadValue(const AppleHealthRecord& record, const char* key)
{
    const auto it = record.payload.find(QString::fromLatin1(key));
    return it == record.payload.end() ? nullptr : &it->second;
}

// A value of another kind counts as absent, so callers take their fallback instead of showing a
// converted number or object.
std::optional<QString> payloadString(const AppleHealthRecord& record, const char* key)
{
    const HealthValue* value = payloadValue(record, key);
    if (!value || value->kind() != HealthValue::Kind::string)
        return std::nullopt;
    return value->stringValue();
}

std::optional<double> memberNumber(const HealthValue::Object& object, const char* key)
{
    const auto it = object.find(QString::fromLatin1(key));
    if (it == object.end() || it->second.kind() != HealthValue::Kind::number)
        return std::nullopt;
    return it->second.numberValue();
}

// Quantities take the short name directly; other families go through the payload-aware title.
QString headerTitle(const AppleHealthRecord& record)
{
    return record.family == u"quantity" ? NativeHealthDisplay::shortName(record.type_identifier)
                                        : healthRecordTitle(record);
}

} // namespace

// The most specific source wins: a workout's activity or a sleep label, then the catalogue name,
// then the family itself. A workout or sleep record lacking its string falls through to the later
// steps, so there is no separate error case.
QString healthRecordTitle(const AppleHealthRecord& record)
{
    if (record.family == u"workout") {
        if (auto activity = payloadString(record, "activity"))
            return *activity;
    }
    if (record.family == u"sleep") {
        // The underscores are replaced in the local copy, leaving the record untouched. A label
        // "a_b" is capitalised as "a b" and then gets " sleep" appended.
        if (auto label = payloadString(record, "label"))
            return NativeHealthDisplay::capitalisedWords(label->replace(u'_', u' ')) + QStringLiteral(" sleep");
    }
    if (const HealthTypeDescriptor* known = AppleHealthCatalog::type(record.type_identifier))
        return known->name;
    return NativeHealthDisplay::capitalisedWords(record.family);
}

// The tests run in order and the first match wins, so an identifier containing both "sleep" and
// "heart" is indigo. Reordering them would change such colours.
HealthRecordTint healthRecordTint(QStringView typeIdentifier)
{
    if (typeIdentifier.contains(u"sleep", Qt::CaseInsensitive))
        return HealthRecordTint::indigo;
    if (typeIdentifier.contains(u"heart", Qt::CaseInsensitive))
        return HealthRecordTint::pink;
    if (typeIdentifier.contains(u"step", Qt::CaseInsensitive)
        || typeIdentifier.contains(u"energy", Qt::CaseInsensitive))
        return HealthRecordTint::orange;
    return HealthRecordTint::accent;
}

NativeHealthRecordLabel NativeHealthRecordLabel::of(const AppleHealthRecord& record,
                                                    const std::optional<QString>& timezone, const QLocale& locale)
{
    NativeHealthRecordLabel label;
    label.title = headerTitle(record);
    label.time = NativeHealthDisplay::recordTime(record, timezone, locale);
    label.value = NativeHealthDisplay::recordValue(record, locale);
    // A unit is looked up only when there is a value, so a unit never stands alone.
    if (label.value) {
        if (auto unit = payloadString(record, "unit"))
            label.unit = NativeHealthDisplay::unit(*unit, record.type_identifier);
    }
    return label;
}

HealthRecordFacts HealthRecordFacts::of(const AppleHealthRecord& record, const std::optional<QString>& timezone,
                                        const QLocale& locale)
{
    HealthRecordFacts facts;
    facts.header = headerTitle(record);
    if (auto value = NativeHealthDisplay::recordValue(record, locale)) {
        facts.metricLabel = record.family == u"quantity" ? QStringLiteral("Reading") : QStringLiteral("Duration");
        facts.metricValue = *value;
        // Unlike the label above, this takes a unit of any kind, because text() renders it for the
        // locale.
        if (const HealthValue* unit = payloadValue(record, "unit"))
            facts.metricValue += u' ' + NativeHealthDisplay::unit(unit->text(locale), record.type_identifier);
    }
    facts.summary.push_back({QStringLiteral("Source"), record.source});
    if (record.start)
        facts.summary.push_back(
            {QStringLiteral("Started"), NativeHealthDisplay::timestamp(*record.start, timezone, locale)});
    if (record.end)
        facts.summary.push_back(
            {QStringLiteral("Ended"), NativeHealthDisplay::timestamp(*record.end, timezone, locale)});
    facts.zoneCaption = timezone.value_or(QStringLiteral("UTC"));

    // Statistics are read for workouts only; for another family they still appear among the
    // original entries below, as does the rest of the payload.
    const HealthValue* statistics = record.family == u"workout" ? payloadValue(record, "statistics") : nullptr;
    if (statistics && statistics->kind() == HealthValue::Kind::object) {
        for (const auto& [key, value] : statistics->objectValue()) {
            if (value.kind() != HealthValue::Kind::object)
                continue;
            const HealthValue::Object& entry = value.objectValue();
            Measurement m;
            m.name = NativeHealthDisplay::name(key);
            const auto unitIt = entry.find(QStringLiteral("unit"));
            const QString unit = unitIt == entry.end() ? QString() : unitIt->second.text(locale);
            // A sum takes precedence over an average: an entry with sum 300 and average 5 shows
            // 300 as the total. With neither, the amount stays unset, but the minimum, maximum and
            // name are still listed.
            if (auto sum = memberNumber(entry, "sum"))
                m.amount = NativeHealthDisplay::summary(*sum, key, locale) + u' ' + unit + QStringLiteral(" · total");
            else if (auto average = memberNumber(entry, "average"))
                m.amount =
                    NativeHealthDisplay::summary(*average, key, locale) + u' ' + unit + QStringLiteral(" · average");
            if (auto minimum = memberNumber(entry, "minimum"))
                m.minimum = QStringLiteral("Minimum: ") + NativeHealthDisplay::summary(*minimum, key, locale);
            if (auto maximum = memberNumber(entry, "maximum"))
                m.maximum = QStringLiteral("Maximum: ") + NativeHealthDisplay::summary(*maximum, key, locale);
            facts.measurements.push_back(std::move(m));
        }
    }

    facts.original.push_back({QStringLiteral("Type"), NativeHealthDisplay::name(record.type_identifier)});
    for (const auto& [key, value] : record.payload) {
        // A copy is needed because replace() edits in place and the map's key is const.
        QString title = key;
        facts.original.push_back(
            {NativeHealthDisplay::capitalisedWords(title.replace(u'_', u' ')), value.originalText(locale)});
    }
    return facts;
}

namespace HealthCard {

std::vector<NativeHealthPoint> cardPoints(const std::vector<NativeHealthPoint>& points, QStringView metric)
{
    std::vector<NativeHealthPoint> out;
    for (const NativeHealthPoint& point : points)
        if (point.metric == metric)
            out.push_back(point);
    HealthMetric::sortPoints(out);
    return out;
}

// Spans the earliest dated point to one day after the latest, so a single point still gets a range
// of non-zero width. Points dated 3 and 9 March give an end on 10 March. No dated point gives
// nullopt.
std::optional<std::pair<QDateTime, QDateTime>> domain(const std::vector<NativeHealthPoint>& cardPoints,
                                                      const std::optional<QString>& timezone)
{
    std::optional<QDateTime> low;
    std::optional<QDateTime> high;
    for (const NativeHealthPoint& point : cardPoints) {
        const auto date = point.chartDate(u"daily", timezone);
        if (!date)
            continue;
        if (!low || *date < *low)
            low = date;
        if (!high || *date > *high)
            high = date;
    }
    if (!low)
        return std::nullopt;
    // The day is added in the display zone, so it is a calendar day that may last 23 or 25 hours
    // when the clocks change.
    const QDateTime end = high->toTimeZone(NativeHealthPeriod::zone(timezone)).addDays(1);
    if (!end.isValid())
        return std::nullopt;
    return std::pair{*low, end};
}

} // namespace HealthCard

namespace HealthMetric {

// The result indexes the full vector, undated points included. Strict comparison gives ties to the
// earlier point: distances 5, 3, 3 select index 1.
std::optional<std::size_t> nearest(const std::vector<NativeHealthPoint>& points, const QDateTime& at,
                                   QStringView grouping, const std::optional<QString>& timezone)
{
    std::optional<std::size_t> best;
    qint64 bestDistance = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto date = points[i].chartDate(grouping, timezone);
        if (!date)
            continue;
        const qint64 distance = std::abs(date->msecsTo(at));
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Keeps the selection while its id is still present, otherwise moves to the last point. That is
// the latest one only if the points have been through sortPoints.
std::optional<QString> keptSelection(const std::vector<NativeHealthPoint>& points,
                                     const std::optional<QString>& selected)
{
    if (selected
        && std::any_of(points.begin(), points.end(), [&](const NativeHealthPoint& p) { return p.id() == *selected; }))
        return selected;
    if (points.empty())
        return std::nullopt;
    return points.back().id();
}

// Compares bucket starts as text, which matches time order only while they share one fixed-width
// format. Points with equal starts keep their relative order.
void sortPoints(std::vector<NativeHealthPoint>& points)
{
    std::stable_sort(points.begin(), points.end(), [](const NativeHealthPoint& a, const NativeHealthPoint& b) {
        return QStringView(a.bucket_start).compare(QStringView(b.bucket_start)) < 0;
    });
}

QString plainValue(double value)
{
    return roundTripText(value);
}

QString valueText(double reading, const NativeHealthPoint& point, const QLocale& locale)
{
    return NativeHealthDisplay::summary(reading, point.metric, locale) + u' '
           + NativeHealthDisplay::unit(point.unit, point.metric);
}

QString kindText(const NativeHealthPoint& point)
{
    QString text = NativeHealthDisplay::capitalisedWords(point.resolution);
    if (point.method == u"sum")
        return text + QStringLiteral(" total");
    if (point.method == u"statistics")
        return text + QStringLiteral(" average");
    return text + QStringLiteral(" reading");
}

} // namespace HealthMetric

// Not a pure query: offset 0 is allowed even during a load and forgets the consumed offsets, so
// later pages can be fetched again. The old records stay until apply(0) replaces them. Other
// offsets need an idle list, a loaded family and an offset not yet applied.
bool HealthRecordList::mayLoad(qint64 offset, bool loading, bool familyLoaded)
{
    if (offset == 0) {
        consumed_.clear();
        return true;
    }
    return !loading && familyLoaded && !consumed_.contains(offset);
}

void HealthRecordList::apply(qint64 offset, AppleHealthPage page)
{
    const bool more = offset != 0;
    // A first page replaces everything, but consumed offsets are cleared only by mayLoad(0), which
    // therefore has to come first; otherwise offsets from the previous run could end paging early.
    if (!more) {
        records_.clear();
        seen_.clear();
    }
    const bool emptyPage = page.records.empty();
    std::size_t fresh = 0;
    for (AppleHealthRecord& record : page.records) {
        // The first record with a given source_id is kept, so pages that overlap add no duplicate
        // rows.
        if (!seen_.insert(record.source_id).second)
            continue;
        records_.push_back(std::move(record));
        ++fresh;
    }
    consumed_.insert(offset);
    const auto nextOffset = page.next_offset;
    // Paging goes on only if it makes progress, which prevents endless loading. After offset 100,
    // a next offset of 200 with new rows is kept; a next offset of 100, an empty page or one made
    // up of duplicates ends the list.
    if (emptyPage || (more && fresh == 0) || !nextOffset || *nextOffset <= offset || consumed_.contains(*nextOffset))
        next_.reset();
    else
        next_ = nextOffset;
}

QString HealthRecordList::searchText(const AppleHealthRecord& record, const std::optional<QString>& timezone)
{
    return healthRecordTitle(record) + u' ' + NativeHealthDisplay::shortName(record.type_identifier) + u' '
           + record.family + u' ' + record.source + u' ' + NativeHealthDisplay::recordDay(record, timezone);
}

// Returns positions in records_, in list order, rather than copies. Later pages only append, so
// positions survive them, but a new first page makes them stale. An empty search keeps all rows
// without building their search text.
std::vector<std::size_t> HealthRecordList::filtered(const QString& search, const std::optional<QString>& timezone) const
{
    std::vector<std::size_t> out;
    out.reserve(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (search.isEmpty() || containsIgnoringCase(searchText(records_[i], timezone), search))
            out.push_back(i);
    return out;
}

} // namespace tessary

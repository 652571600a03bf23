/*
 * Checks the rules behind the health reader without a client or an event loop: how a record turns
 * into a title, tint, label and facts, how metric points are picked, sorted and framed, and how
 * pages of records merge into one searchable list. The small builders give a record, point or page
 * fixed defaults, so a test spells out just the fields its rule reads. The tests share no objects
 * and can run in any order. Within the paging test the order of calls matters, because the list
 * remembers what it has applied.
 */
#include "TessaryCore/health/HealthReader.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

// The source and start set here are relied on by the search test, where both records must match
// the same date. No source_id is set, so a test that puts records in a list has to add one.
AppleHealthRecord record(QString family, QString type, HealthValueMap payload = {})
{
    AppleHealthRecord r;
    r.family = std::move(family);
    r.type_identifier = std::move(type);
    r.payload = std::move(payload);
    r.source = QStringLiteral("Watch");
    r.start = QStringLiteral("2025-03-08T04:30:00Z");
    return r;
}

// The date does not follow the start: it stays 1 March unless passed, so a point on another day
// needs both arguments.
NativeHealthPoint point(QString start, std::optional<double> value, QString date = QStringLiteral("2025-03-01"))
{
    NativeHealthPoint p;
    p.metric = QStringLiteral("HKQuantityTypeIdentifierStepCount");
    p.bucket_start = std::move(start);
    p.date = std::move(date);
    p.resolution = QStringLiteral("hourly");
    p.unit = QStringLiteral("count");
    p.method = QStringLiteral("sum");
    p.value = value;
    return p;
}

TEST(HealthRecordText, TitlesFollowTheFirstRuleThatApplies)
{
    const auto s = [](const char* text) { return HealthValue::string(QString::fromUtf8(text)); };
    // A workout with an activity is named by it; without one the exact type gives the plural, and
    // one extra letter on the type misses that match and gives the singular. A label counts when
    // it is a string: the number 3 is passed over and the type supplies the title.
    const struct {
        AppleHealthRecord record;
        const char* title;
    } cases[] = {
        {record("workout", "HKWorkoutTypeIdentifier", {{"activity", s("Running")}}), "Running"},
        {record("workout", "HKWorkoutTypeIdentifier"), "Workouts"},
        {record("workout", "HKWorkoutTypeIdentifierX"), "Workout"},
        {record("sleep", "HKCategoryTypeIdentifierSleepAnalysis", {{"label", s("asleep_unspecified")}}),
         "Asleep Unspecified sleep"},
        {record("sleep", "HKCategoryTypeIdentifierSleepAnalysis", {{"label", HealthValue::number(3)}}),
         "Sleep Analysis"},
        {record("quantity", "HKQuantityTypeIdentifierBodyMass"), "Body Mass"},
        {record("medication doses", "HKMedicationDoseEvent"), "Medication Doses"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(healthRecordTitle(c.record), QString::fromUtf8(c.title)) << c.title;
}

TEST(HealthRecordText, TintsByTheFirstWordWhateverTheCase)
{
    EXPECT_EQ(healthRecordTint(u"HKQuantityTypeIdentifierHeartRateVariabilitySDNN"), HealthRecordTint::pink);
    EXPECT_EQ(healthRecordTint(u"HKQuantityTypeIdentifierActiveEnergyBurned"), HealthRecordTint::orange);
    EXPECT_EQ(healthRecordTint(u"HKQuantityTypeIdentifierStepCount"), HealthRecordTint::orange);
    // Two words that have a tint meet in one name, and sleep wins over heart.
    EXPECT_EQ(healthRecordTint(u"SleepHeart"), HealthRecordTint::indigo);
    EXPECT_EQ(healthRecordTint(u"HKQuantityTypeIdentifierBodyMass"), HealthRecordTint::accent);
}

TEST(HealthRecordText, LabelAndDetailReadValuesUnitsStatisticsAndRawKeys)
{
    // A fixed locale keeps the expected number texts the same on any machine.
    const QLocale c(QLocale::C);
    auto steps = record("quantity", "HKQuantityTypeIdentifierStepCount",
                        {{"value", HealthValue::number(8432)}, {"unit", HealthValue::string("count")}});
    auto label = NativeHealthRecordLabel::of(steps, QStringLiteral("UTC"), c);
    EXPECT_EQ(label.title, QStringLiteral("Steps"));
    EXPECT_EQ(label.unit, QStringLiteral("steps"));
    auto facts = HealthRecordFacts::of(steps, std::nullopt, c);
    EXPECT_EQ(facts.metricLabel, QStringLiteral("Reading"));
    // Just the ending is compared, which leaves the digit grouping of 8432 open.
    EXPECT_TRUE(facts.metricValue.endsWith(QStringLiteral(" steps"))) << facts.metricValue.toStdString();
    EXPECT_EQ(facts.zoneCaption, QStringLiteral("UTC"));
    // The same stored unit as the steps record, but it stays "count": the rewording to "steps"
    // hangs on the type, not on the unit alone.
    auto mass = record("quantity", "HKQuantityTypeIdentifierBodyMass",
                       {{"value", HealthValue::number(72)}, {"unit", HealthValue::string("count")}});
    EXPECT_EQ(NativeHealthRecordLabel::of(mass, std::nullopt, c).unit, QStringLiteral("count"));
    mass.payload.erase(QStringLiteral("unit"));
    EXPECT_FALSE(NativeHealthRecordLabel::of(mass, std::nullopt, c).unit);

    HealthValue::Object heart{{"average", HealthValue::number(128)},
                              {"unit", HealthValue::string("count/min")},
                              {"minimum", HealthValue::number(90)}};
    // Energy carries both a sum and an average, and the sum of 210 is the one shown. Heart rate
    // has no sum, so its average of 128 is used, with the minimum read separately.
    HealthValue::Object energy{{"sum", HealthValue::number(210)}, {"average", HealthValue::number(7)}};
    auto workout =
        record("workout", "HKWorkoutTypeIdentifier",
               {{"statistics",
                 HealthValue::object({{"HKQuantityTypeIdentifierHeartRate", HealthValue::object(heart)},
                                      {"HKQuantityTypeIdentifierActiveEnergyBurned", HealthValue::object(energy)},
                                      {"note", HealthValue::string("x")}})},
                {"duration_seconds", HealthValue::number(1800)},
                {"a_b", HealthValue::boolean(true)}});
    facts = HealthRecordFacts::of(workout, QStringLiteral("UTC"), c);
    ASSERT_EQ(facts.measurements.size(), 2u); // by key; a value that is no object shows nothing
    EXPECT_EQ(facts.measurements[0].name, QStringLiteral("Active Energy Burned"));
    EXPECT_EQ(facts.measurements[0].amount, QStringLiteral("210  · total")); // no unit: two spaces
    EXPECT_EQ(facts.measurements[1].amount, QStringLiteral("128 count/min · average"));
    EXPECT_EQ(facts.measurements[1].minimum, QStringLiteral("Minimum: 90"));
    EXPECT_FALSE(facts.measurements[1].maximum);
    EXPECT_EQ(facts.metricLabel, QStringLiteral("Duration"));
    // The type comes first, then the payload in key order, although statistics was written first
    // above. Underscores become spaces and each word gets a capital, so a_b reads "A B".
    QStringList titles;
    for (const auto& fact : facts.original)
        titles << fact.title;
    EXPECT_EQ(titles, (QStringList{"Type", "A B", "Duration Seconds", "Statistics"}));
    EXPECT_FALSE(
        HealthRecordFacts::of(record("workout", "HKWorkoutTypeIdentifier"), std::nullopt, c).measurements.size());
}

TEST(HealthMetricRules, NearestPointTakesTheEarlierOnATieAndSkipsUnreadableDates)
{
    std::vector<NativeHealthPoint> points{point("2025-03-01T10:00:00Z", 1), point("not a date", 2),
                                          point("2025-03-01T12:00:00Z", 3)};
    const QDateTime middle = QDateTime::fromString(QStringLiteral("2025-03-01T11:00:00Z"), Qt::ISODate);
    // At 11:00 both readable points are 3600 seconds away and index 0 wins. One second later the
    // distances are 3601 and 3599, so the later point wins; its index is 2 because the unreadable
    // point still counts as a position.
    EXPECT_EQ(HealthMetric::nearest(points, middle, u"hourly", std::nullopt), 0u);
    EXPECT_EQ(HealthMetric::nearest(points, middle.addSecs(1), u"hourly", std::nullopt), 2u);
    EXPECT_FALSE(HealthMetric::nearest({point("x", 1)}, middle, u"hourly", std::nullopt));

    // A selection still among the points is kept, even one whose date cannot be read. An id that
    // is gone falls back to the last point, and an empty list selects nothing.
    EXPECT_EQ(HealthMetric::keptSelection(points, points[1].id()), points[1].id());
    EXPECT_EQ(HealthMetric::keptSelection(points, QStringLiteral("gone")), points[2].id());
    EXPECT_FALSE(HealthMetric::keptSelection({}, QStringLiteral("gone")));

    // The two "b" points have equal starts, so their values 1 and 3 must stay in the order given.
    std::vector<NativeHealthPoint> unsorted{point("b", 1), point("a", 2), point("b", 3)};
    HealthMetric::sortPoints(unsorted);
    EXPECT_EQ(unsorted[0].value, 2);
    EXPECT_EQ(unsorted[1].value, 1); // stable
    EXPECT_EQ(HealthMetric::plainValue(8432), QStringLiteral("8432.0"));
    NativeHealthPoint daily = point("a", 1);
    daily.resolution = QStringLiteral("daily");
    // The method "statistics" is worded as an average.
    daily.method = QStringLiteral("statistics");
    EXPECT_EQ(HealthMetric::kindText(daily), QStringLiteral("Daily average"));
}

TEST(HealthCardRules, CardKeepsItsMetricSortedAndSpansOneDayPastTheLast)
{
    std::vector<NativeHealthPoint> points{point("2025-03-02T05:00:00Z", 5, "2025-03-02"),
                                          point("2025-03-01T05:00:00Z", 4)};
    // This point is the latest of the three. If it got past the metric filter, the card would hold
    // three points and its span would end on 4 March.
    NativeHealthPoint other = point("2025-03-03T05:00:00Z", 9, "2025-03-03");
    other.metric = QStringLiteral("HKQuantityTypeIdentifierHeartRate");
    points.push_back(other);
    const auto card = HealthCard::cardPoints(points, u"HKQuantityTypeIdentifierStepCount");
    ASSERT_EQ(card.size(), 2u);
    EXPECT_EQ(card.back().value, 5);
    const auto domain = HealthCard::domain(card, QStringLiteral("America/New_York"));
    ASSERT_TRUE(domain);
    // Days are counted in the zone passed in: the first point's day opens the span, and the day
    // after 2 March closes it, so the last day has its full width.
    EXPECT_EQ(domain->first.toTimeZone(QTimeZone("America/New_York")).date(), QDate(2025, 3, 1));
    EXPECT_EQ(domain->second.toTimeZone(QTimeZone("America/New_York")).date(), QDate(2025, 3, 3));
    EXPECT_FALSE(HealthCard::domain({point("x", 1, "bad")}, std::nullopt));
}

// The ids become source_id, the key by which the list recognises a record it already has.
AppleHealthPage page(std::initializer_list<const char*> ids, std::optional<qint64> next)
{
    AppleHealthPage p;
    for (const char* id : ids) {
        AppleHealthRecord r = record("sleep", "HKCategoryTypeIdentifierSleepAnalysis");
        r.source_id = QString::fromLatin1(id);
        p.records.push_back(r);
    }
    p.next_offset = next;
    return p;
}

TEST(HealthRecordList, PagesDedupeBySourceAndNextFollowsItsFiveRules)
{
    HealthRecordList list;
    // The second "a" repeats inside a single page, so two of the three records stay.
    list.apply(0, page({"a", "b", "a"}, 50));
    EXPECT_EQ(list.records().size(), 2u);
    EXPECT_EQ(list.next(), 50);
    EXPECT_TRUE(list.mayLoad(50, false, true));
    EXPECT_FALSE(list.mayLoad(50, true, true)); // a load runs
    EXPECT_FALSE(list.mayLoad(50, false, false)); // another family shown
    // Here "b" came with the page before, so only "c" is added.
    list.apply(50, page({"b", "c"}, 100));
    EXPECT_EQ(list.records().size(), 3u);
    EXPECT_EQ(list.next(), 100);
    EXPECT_FALSE(list.mayLoad(50, false, true)); // consumed

    const struct {
        AppleHealthPage page;
        qint64 offset;
        std::optional<qint64> next;
    } rules[] = {
        {page({}, 200), 100, std::nullopt}, // no records
        {page({"a"}, 200), 100, std::nullopt}, // a load-more with nothing fresh
        {page({"z"}, std::nullopt), 100, std::nullopt},
        {page({"y"}, 100), 100, std::nullopt}, // not past the offset
        {page({"x"}, 50), 100, std::nullopt}, // not past the offset, and consumed
        {page({"w"}, 150), 100, 150},
    };
    for (const auto& rule : rules) {
        // Each row starts from a copy holding a, b and c, with 100 as the next offset. Apart from
        // the empty page and the repeated "a", the rows bring an unseen id, so their next_offset
        // alone decides the result.
        HealthRecordList copy = list;
        copy.apply(rule.offset, rule.page);
        EXPECT_EQ(copy.next(), rule.next) << rule.offset;
    }
    // Asking about offset 0 changes the list, so this has to come after the loop that copies it.
    EXPECT_TRUE(list.mayLoad(0, true, false)); // a first page always starts, and forgets the consumed offsets
    EXPECT_TRUE(list.consumedOffsets().empty());
}

TEST(HealthRecordList, SearchCoversFivePartsAsTyped)
{
    HealthRecordList list;
    AppleHealthPage p = page({"a"}, std::nullopt);
    p.records[0].payload.emplace(QStringLiteral("label"), HealthValue::string(QStringLiteral("deep")));
    AppleHealthRecord run =
        record("workout", "HKWorkoutTypeIdentifier", {{"activity", HealthValue::string("Running")}});
    run.source_id = QStringLiteral("b");
    run.source = QStringLiteral("Phone");
    p.records.push_back(run);
    list.apply(0, p);
    const auto count = [&](const char* q) { return list.filtered(QString::fromUtf8(q), QStringLiteral("UTC")).size(); };
    EXPECT_EQ(count(""), 2u);
    // The words match as one run of text, whatever their case: the label and the family word
    // together form the title.
    EXPECT_EQ(count("deep SLEEP"), 1u);
    EXPECT_EQ(count("workouts"), 1u); // the short name of the type
    EXPECT_EQ(count("phone"), 1u);
    EXPECT_EQ(count("2025-03-08"), 2u);
    EXPECT_EQ(count(" "), 2u); // a lone space is a query, and every search text has spaces
    EXPECT_EQ(count("running "), 1u);
    // The query is not trimmed: one trailing space finds the space after the word, while two
    // leading spaces find nothing.
    EXPECT_EQ(count("  running"), 0u);
}

} // namespace
} // namespace tessary

/*
 * Pins down how health data is decoded from JSON, encoded again and turned into display text.
 * Small helpers build values and records, which then pass through the same decoders and display
 * functions under a scoped locale, so that digit grouping, Yes and AM/PM come out the same on any
 * machine. Where a time zone matters, the system zone is set to differ from the zone of the data,
 * so a result shows which one was used. Many cases fix the fallback taken for a missing, malformed
 * or out-of-range input.
 */
#include "TessaryCore/health/AppleHealthCatalog.h"
#include "TessaryCore/health/AppleHealthRecords.h"
#include "TessaryCore/health/HealthValue.h"
#include "TessaryCore/health/NativeHealthDisplay.h"

#include "tests/support/Decodes.h"
#include "tests/support/ScopedLocale.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// The text is wrapped in an array and its one element taken out, so a bare scalar such as 72 or
// true can be parsed like an array or object.
HealthValue valueOf(const char* json)
{
    return json::decode<HealthValue>(json::parse(QByteArray("[") + json + "]").toArray().at(0));
}

// The reverse of valueOf: the value is written inside an array, then the first and last bytes, the
// brackets, are cut off. This needs compact output with nothing after the closing bracket.
QByteArray compact(const QJsonValue& value)
{
    return json::toBytes(QJsonArray{value}).mid(1).chopped(1);
}

// The type identifier is the same for every family, so differences between sleep, workout and
// quantity results come from the family, the times and the payload.
AppleHealthRecord record(const char* family, std::optional<QString> start, std::optional<QString> end,
                         HealthValueMap payload = {})
{
    AppleHealthRecord r;
    r.family = QString::fromLatin1(family);
    r.type_identifier = QStringLiteral("HKQuantityTypeIdentifierHeartRate");
    r.start = std::move(start);
    r.end = std::move(end);
    r.payload = std::move(payload);
    return r;
}

} // namespace

TEST(AppleHealthCatalog, TypesAndWorkoutNames)
{
    const auto& types = AppleHealthCatalog::types();
    ASSERT_EQ(types.size(), 9u);
    const HealthTypeDescriptor* heart = AppleHealthCatalog::type(u"HKQuantityTypeIdentifierHeartRate");
    // Compares addresses: the lookup must hand back the entry of the shared table itself and not a
    // copy. It also ties the identifier to position 3.
    ASSERT_EQ(heart, &types[3]);
    EXPECT_EQ(heart->name, QStringLiteral("Heart Rate"));
    EXPECT_FALSE(heart->cumulative);
    EXPECT_EQ(heart->storage, HealthStorage::sensor_summaries);
    EXPECT_EQ(heart->summaryResolutions, (QStringList{"hourly", "daily"}));
    // Types without summaries have an empty list, so callers must not assume that a first
    // resolution exists.
    EXPECT_TRUE(types[6].summaryResolutions.isEmpty());
    EXPECT_TRUE(types[7].summaryResolutions.isEmpty());
    for (int daily : {4, 5, 8})
        EXPECT_EQ(types[size_t(daily)].summaryResolutions, QStringList{"daily"}) << daily;
    EXPECT_EQ(types[2].minimumOS, QStringLiteral("9.3"));

    const auto& names = AppleHealthCatalog::workoutNames();
    EXPECT_EQ(names.size(), 86u);
    EXPECT_EQ(names.at(80), QStringLiteral("Cooldown"));
    // The keys have gaps, with 81 absent and 3000 far from the rest, so the names cannot be held
    // in a plain array or walked by counting up.
    EXPECT_EQ(names.count(81), 0u);
    EXPECT_EQ(names.at(82), QStringLiteral("Swim Bike Run"));
    EXPECT_EQ(names.at(3000), QStringLiteral("Other"));
    EXPECT_EQ(names.at(1), QStringLiteral("American Football"));
    EXPECT_EQ(names.at(57), QStringLiteral("Yoga"));

    EXPECT_EQ(HealthStorages::fromRawValue(u"sensor_summaries"), HealthStorage::sensor_summaries);
    // Matching is exact. A capital letter makes the name unknown, and the result is then empty
    // rather than a default.
    EXPECT_FALSE(HealthStorages::fromRawValue(u"Records"));
    EXPECT_FALSE(HealthStorages::fromRawValue(u"SENSOR_SUMMARIES"));
}

TEST(HealthValue, DecodeOrderEqualityAndText)
{
    test::ScopedLocale locale("en_US");
    EXPECT_EQ(valueOf("1").kind(), HealthValue::Kind::number);
    // Booleans must be told apart from numbers, and quoted text must stay a string even when it
    // spells true.
    EXPECT_EQ(valueOf("true").kind(), HealthValue::Kind::boolean);
    EXPECT_EQ(valueOf("\"true\"").kind(), HealthValue::Kind::string);
    const HealthValue mixed = valueOf(R"([null, 2.5, "x"])");
    ASSERT_EQ(mixed.arrayValue().size(), 3u);
    EXPECT_TRUE(mixed.arrayValue()[0].isNull());
    EXPECT_EQ(compact(mixed.encode()), QByteArray(R"([null,2.5,"x"])"));

    // Keys are sorted, pairs are joined with a semicolon and array items with a comma, so the
    // source order b, a comes out as a, b.
    EXPECT_EQ(valueOf(R"({"b": true, "a": [1, 2]})").text(), QStringLiteral("a: 1, 2; b: Yes"));
    EXPECT_EQ(valueOf(R"([null, "x"])").text(), QStringLiteral("Not recorded, x"));
    // The sort goes by character code and keeps case: B is 66, a is 97 and b is 98. Keys differing
    // in case alone stay separate.
    EXPECT_EQ(valueOf(R"({"b": 1, "B": 2, "a": 3})").text(), QStringLiteral("B: 2; a: 3; b: 1"));
    EXPECT_EQ(valueOf("72").text(), QStringLiteral("72"));
    EXPECT_EQ(valueOf("1234.5").text(), QStringLiteral("1,234.5"));
    EXPECT_EQ(valueOf("{}").text(), QString());
    EXPECT_EQ(valueOf("[]").text(), QString());

    // Floating-point comparison treats both zeros as equal. A comparison of bits or of printed
    // text would part them.
    EXPECT_EQ(HealthValue::number(0.0), HealthValue::number(-0.0));
    EXPECT_NE(HealthValue::number(12), HealthValue::string(QStringLiteral("12")));
    // Key order has no part in equality, while the set of keys does, as the next check shows.
    EXPECT_EQ(valueOf(R"({"a": 1, "b": [true]})"), valueOf(R"({"b": [true], "a": 1})"));
    EXPECT_NE(valueOf(R"({"a": 1})"), valueOf(R"({"a": 1, "b": 2})"));
}

TEST(HealthValue, DeepNestingFailsWithinBounds)
{
    // Ten thousand levels: the parser refuses them before a value is built.
    const QByteArray deep = QByteArray(10000, '[') + QByteArray(10000, ']');
    EXPECT_THROW(json::decode<HealthValue>(deep), json::DecodeError);
    // The same nesting is placed inside an otherwise complete record, so the failure comes from
    // the depth and not from an absent key.
    const QByteArray payload =
        R"({"source_id":"s","family":"quantity","type_identifier":"t","source":"w","schema_version":1,"metadata":{},"payload":{"v":)"
        + deep + "}}";
    EXPECT_THROW(json::decode<AppleHealthRecord>(payload), json::DecodeError);

    // A value built in memory deeper than the decoder's own limit is refused too.
    QJsonValue nested = QJsonArray{};
    // This path skips the text parser, so the decoder has to count levels itself. The start value
    // is one array already, which puts the result six levels past the limit's number.
    for (int i = 0; i < HealthValue::maximumDepth + 5; ++i)
        nested = QJsonArray{nested};
    EXPECT_THROW(json::decode<HealthValue>(nested), json::DecodeError);
    QJsonValue shallow = QJsonArray{};
    for (int i = 0; i < 100; ++i)
        shallow = QJsonArray{shallow};
    // 101 nested arrays must still decode and come back unchanged, so the limit cannot be lowered
    // beneath that.
    EXPECT_EQ(json::decode<HealthValue>(shallow).encode(), shallow);
}

TEST(AppleHealthRecords, OptionalKeysEmptyListsAndUUIDCase)
{
    const char* fixture =
        R"({"source_id":"ABC","family":"quantity","type_identifier":"HKQuantityTypeIdentifierStepCount","source":"Watch","schema_version":1,"payload":{"value":12},"metadata":{}})";
    const auto decoded = json::decode<AppleHealthRecord>(QByteArray(fixture));
    EXPECT_FALSE(decoded.id || decoded.start || decoded.end);
    // Unset optional fields are left out of the output instead of being written as null, whereas
    // an empty metadata object is still written.
    const QJsonObject encoded = json::encode(decoded).toObject();
    for (const char* key : {"id", "start", "end"})
        EXPECT_FALSE(encoded.contains(QLatin1StringView(key))) << key;
    EXPECT_EQ(encoded.value(QStringLiteral("metadata")), QJsonObject());
    // The flag at the end tells whether the changed record still decodes. The text null is fine
    // for start but not for metadata; 1.5 is refused for the version and not cut to 1, and an
    // empty array does not pass for an empty payload object.
    test::expectKeys<AppleHealthRecord>(fixture, {{"metadata", nullptr, false},
                                                  {"metadata", "null", false},
                                                  {"payload", "[]", false},
                                                  {"schema_version", "1.5", false},
                                                  {"start", "null", true},
                                                  {"id", "7", false}});
    // One incomplete record fails the whole page; it is not skipped.
    EXPECT_FALSE(test::decodes<AppleHealthPage>((QByteArray(R"({"records":[{"source_id":"x"}]})")).constData()));

    AppleHealthBatch batch;
    // Given in lower case on purpose: QUuid prints lower case by default, so the upper-case text
    // expected below has to come from the encoder.
    batch.generation = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
    const QJsonObject body = json::encode(batch).toObject();
    for (const char* key : {"records", "deleted_ids", "summaries", "coverage"})
        EXPECT_EQ(body.value(QLatin1StringView(key)), QJsonArray()) << key;
    EXPECT_EQ(body.value(QStringLiteral("generation")).toString(),
              QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    // Every default-built batch draws its own id, so two batches made the same way are still
    // distinct.
    EXPECT_NE(AppleHealthBatch().batch_id, AppleHealthBatch().batch_id);

    AppleHealthSummary summary;
    const QJsonObject summaryBody = json::encode(summary).toObject();
    for (const char* key : {"value", "average", "minimum", "maximum", "observations"})
        EXPECT_FALSE(summaryBody.contains(QLatin1StringView(key))) << key;
    // Lists follow another rule than optional numbers: an empty one is written as [], never
    // dropped.
    EXPECT_EQ(summaryBody.value(QStringLiteral("sources")), QJsonArray());

    const char* status = R"({"connected":true,"generation":null,"revision":3,"coverage":[]})";
    const auto decodedStatus = json::decode<AppleHealthStatus>(QByteArray(status));
    // A null generation and an absent installation_id both end up unset.
    EXPECT_FALSE(decodedStatus.generation || decodedStatus.installation_id);
    test::expectKeys<AppleHealthStatus>(status, {{"coverage", nullptr, false},
                                                 {"revision", nullptr, false},
                                                 {"installation_id", "\"1b4e28ba-2fa1-11d2-883f-0016d3cca427\"", true},
                                                 {"installation_id", "\"1b4e28ba-2fa1-11d2-883f\"", false}});
    // A null offset means there is no next page, which differs from an offset of zero.
    EXPECT_FALSE(json::decode<AppleHealthPage>(QByteArray(R"({"records":[],"next_offset":null})")).next_offset);
    EXPECT_EQ(json::decode<AppleHealthPage>(QByteArray(R"({"records":[],"next_offset":50})")).next_offset, 50);
}

TEST(AppleHealthRecords, PeriodLabelOfAPoint)
{
    test::ScopedLocale locale("en_US", "Europe/Paris");
    AppleHealthPoint point;
    point.date = QStringLiteral("2024-05-01");
    point.timezone = QStringLiteral("America/New_York");
    point.bucket_start = QStringLiteral("2024-05-01T13:00:00Z");
    point.bucket_end = QStringLiteral("2024-05-01T14:00:00Z");
    // 13:00Z is 9:00 AM in New York, four hours behind in May. Using the Paris system zone would
    // give 3:00 PM.
    EXPECT_EQ(test::plainSpaces(point.periodLabel()), QStringLiteral("May 1, 9:00 AM EDT – May 1, 10:00 AM EDT"));
    // Fractional seconds are not accepted in bucket bounds here, so the label falls back to the
    // plain date.
    point.bucket_start = QStringLiteral("2024-05-01T13:00:00.000Z");
    EXPECT_EQ(point.periodLabel(), QStringLiteral("2024-05-01"));
    point.bucket_start = QStringLiteral("2024-05-01T13:00:00Z");
    point.timezone = QStringLiteral("Not/AZone");
    // An unknown zone falls back to the system zone, where 13:00Z is 3:00 PM in Paris. Just the
    // beginning is compared, which leaves the zone's printed name open.
    EXPECT_TRUE(test::plainSpaces(point.periodLabel()).startsWith(QStringLiteral("May 1, 3:00 PM")))
        << point.periodLabel().toStdString();
}

TEST(HealthDisplay, NamesSymbolsAndUnits)
{
    // The short name differs from the full one in three rows, Steps, Active energy and Heart rate
    // variability. HKMetadataKey is not among the prefixes removed, hence Hkmetadata, yet
    // HeartRate within the identifier still selects the heart symbol.
    const struct {
        const char* identifier;
        const char* name;
        const char* shortName;
        const char* symbol;
    } cases[] = {
        {"HKQuantityTypeIdentifierHeartRate", "Heart Rate", "Heart Rate", "heart.fill"},
        {"HKQuantityTypeIdentifierStepCount", "Step Count", "Steps", "figure.walk"},
        {"HKQuantityTypeIdentifierActiveEnergyBurned", "Active Energy Burned", "Active energy", "flame.fill"},
        {"HKQuantityTypeIdentifierHeartRateVariabilitySDNN", "Heart Rate Variability SDNN", "Heart rate variability",
         "heart.fill"},
        {"HKCategoryTypeIdentifierSleepAnalysis", "Sleep Analysis", "Sleep Analysis", "bed.double.fill"},
        {"HKWorkoutTypeIdentifier", "Workouts", "Workouts", "figure.run"},
        {"HKQuantityTypeIdentifierDietaryWater", "Dietary Water", "Dietary Water", "waveform.path.ecg"},
        {"walking_speed", "Walking Speed", "Walking Speed", "waveform.path.ecg"},
        {"HKMetadataKeyHeartRateMotionContext", "Hkmetadata Key Heart Rate Motion Context",
         "Hkmetadata Key Heart Rate Motion Context", "heart.fill"},
        {"HKQuantityTypeIdentifierBodyMass", "Body Mass", "Body Mass", "scalemass.fill"},
        {"HKQuantityTypeIdentifierBasalEnergyBurned", "Basal Energy Burned", "Basal Energy Burned", "flame.fill"},
    };
    for (const auto& c : cases) {
        const QString id = QString::fromLatin1(c.identifier);
        EXPECT_EQ(NativeHealthDisplay::name(id), QString::fromLatin1(c.name)) << c.identifier;
        EXPECT_EQ(NativeHealthDisplay::shortName(id), QString::fromLatin1(c.shortName)) << c.identifier;
        EXPECT_EQ(NativeHealthDisplay::symbol(id), QString::fromLatin1(c.symbol)) << c.identifier;
    }
    // Symbols are matched on part of the identifier and without regard to case.
    EXPECT_EQ(NativeHealthDisplay::symbol(u"SLEEPY"), QStringLiteral("bed.double.fill"));
    // The word count turns into steps for the step type alone; another type with the same unit
    // keeps it.
    EXPECT_EQ(NativeHealthDisplay::unit(QStringLiteral("count"), u"HKQuantityTypeIdentifierStepCount"),
              QStringLiteral("steps"));
    EXPECT_EQ(NativeHealthDisplay::unit(QStringLiteral("count"), u"HKQuantityTypeIdentifierRestingHeartRate"),
              QStringLiteral("count"));
}

TEST(HealthDisplay, ValuesDurationsAndSummaries)
{
    test::ScopedLocale locale("en_US");
    const auto seconds = [](double d) {
        return HealthValueMap{{QStringLiteral("duration_seconds"), HealthValue::number(d)}};
    };
    // The length comes from the two times: one hour to midnight plus six and a half after it.
    EXPECT_EQ(NativeHealthDisplay::recordValue(record("sleep", "2025-03-04T23:00:00Z", "2025-03-05T06:30:00Z")),
              QStringLiteral("7h 30m"));
    // Both times can be read but run backwards, so the result is empty. The 600 seconds in the
    // payload do not stand in for them.
    EXPECT_EQ(
        NativeHealthDisplay::recordValue(record("sleep", "2025-03-05T06:30:00Z", "2025-03-04T23:00:00Z", seconds(600))),
        std::nullopt);
    // A date without a time is not a usable start, so here the payload does step in: 600 seconds
    // are 10 minutes.
    EXPECT_EQ(NativeHealthDisplay::recordValue(record("sleep", "2025-03-05", "2025-03-05T06:30:00Z", seconds(600))),
              QStringLiteral("10m"));
    // More than zero but under a minute gets its own text, so a short workout does not look like
    // the 0m shown for exactly zero.
    EXPECT_EQ(NativeHealthDisplay::recordValue(record("workout", {}, {}, seconds(59.5))), QStringLiteral("<1m"));
    EXPECT_EQ(NativeHealthDisplay::recordValue(record("workout", {}, {}, seconds(60))), QStringLiteral("1m"));
    EXPECT_EQ(NativeHealthDisplay::recordValue(record("workout", {}, {}, seconds(0))), QStringLiteral("0m"));
    // Minutes are cut, not rounded; 3599 seconds would otherwise become 60m.
    EXPECT_EQ(NativeHealthDisplay::recordValue(record("workout", {}, {}, seconds(3599))), QStringLiteral("59m"));
    // 7500 seconds are two hours, 7200, with 300 seconds left for 5 minutes.
    EXPECT_EQ(NativeHealthDisplay::recordValue(record("workout", {}, {}, seconds(7500))), QStringLiteral("2h 5m"));
    EXPECT_EQ(NativeHealthDisplay::recordValue(record("workout", {}, {}, seconds(-1))), std::nullopt);
    // Negative zero counts as zero and not as a negative length.
    EXPECT_EQ(NativeHealthDisplay::duration(-0.0), QStringLiteral("0m"));
    // The size must be checked before converting to an integer, because in C++ converting a double
    // that does not fit is undefined.
    EXPECT_EQ(NativeHealthDisplay::duration(1e300), std::nullopt);
    // Text is not converted, even when it spells a number.
    EXPECT_EQ(NativeHealthDisplay::recordValue(
                  record("quantity", {}, {}, {{QStringLiteral("value"), HealthValue::string(QStringLiteral("72"))}})),
              std::nullopt);
    EXPECT_EQ(NativeHealthDisplay::recordValue(
                  record("quantity", {}, {}, {{QStringLiteral("value"), HealthValue::number(72.456)}})),
              QStringLiteral("72.46"));

    EXPECT_EQ(NativeHealthDisplay::summary(72.0, u"HKQuantityTypeIdentifierHeartRate"), QStringLiteral("72"));
    // Steps and energy are rounded to whole numbers, so 10234.6 becomes 10,235, while body mass
    // below keeps its decimal.
    EXPECT_EQ(NativeHealthDisplay::summary(10234.6, u"HKQuantityTypeIdentifierStepCount"), QStringLiteral("10,235"));
    EXPECT_EQ(NativeHealthDisplay::summary(10234.6, u"HKQuantityTypeIdentifierBasalEnergyBurned"),
              QStringLiteral("10,235"));
    EXPECT_EQ(NativeHealthDisplay::summary(10234.6, u"HKQuantityTypeIdentifierBodyMass"), QStringLiteral("10,234.6"));

    const HealthValue object = HealthValue::object(
        {{QStringLiteral("b"), HealthValue::number(1)},
         {QStringLiteral("a"),
          HealthValue::array({HealthValue::string(QStringLiteral("x")), HealthValue::number(2.5)})}});
    // Unlike text(), which prints a whole number bare, originalText() keeps the decimal point, so
    // 1 reads 1.0.
    EXPECT_EQ(object.originalText(), QStringLiteral("a: x, 2.5; b: 1.0"));
    // A key that is a type identifier is shown by its readable name; the plain keys a and b above
    // stayed as written.
    EXPECT_EQ(HealthValue::object({{QStringLiteral("HKQuantityTypeIdentifierStepCount"), HealthValue::boolean(true)}})
                  .originalText(),
              QStringLiteral("Step Count: Yes"));
    EXPECT_EQ(HealthValue::array({}).originalText(), QString());
    EXPECT_EQ(HealthValue::object({}).originalText(), QString());
    // Whole numbers get a trailing .0 and negative zero keeps its sign. The switch to exponent
    // form lies between 9007199254740992 and 1e16 at the top and between 0.0001 and 1e-5 at the
    // bottom, and the exponent has at least two digits.
    const struct {
        double value;
        const char* text;
    } numbers[] = {{1, "1.0"},
                   {72.5, "72.5"},
                   {1e20, "1e+20"},
                   {0.1, "0.1"},
                   {1e-5, "1e-05"},
                   {0.0001, "0.0001"},
                   {-0.0, "-0.0"},
                   {1e16, "1e+16"},
                   {9007199254740992.0, "9007199254740992.0"},
                   {123456.789, "123456.789"}};
    for (const auto& n : numbers)
        EXPECT_EQ(roundTripText(n.value), QString::fromLatin1(n.text)) << n.text;
}

TEST(HealthDisplay, DaysTimesAndZones)
{
    test::ScopedLocale locale("en_US", "Asia/Tokyo");
    const AppleHealthRecord late = record("quantity", QStringLiteral("2025-03-05T23:30:00Z"), {});
    // 23:30Z is already 00:30 on the 6th in Berlin.
    EXPECT_EQ(NativeHealthDisplay::recordDay(late, QStringLiteral("Europe/Berlin")), QStringLiteral("2025-03-06"));
    // With no zone or an unknown one the day is taken in UTC. The Tokyo system zone would give the
    // 6th, so it is plainly not used, unlike in periodLabel().
    EXPECT_EQ(NativeHealthDisplay::recordDay(late, std::nullopt), QStringLiteral("2025-03-05"));
    EXPECT_EQ(NativeHealthDisplay::recordDay(late, QStringLiteral("Not/AZone")), QStringLiteral("2025-03-05"));
    // A missing start and a start without a time give the same two fallback texts.
    for (const std::optional<QString>& start :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("2025-03-05"))}) {
        EXPECT_EQ(NativeHealthDisplay::recordDay(record("quantity", start, {}), {}),
                  QStringLiteral("Date unavailable"));
        EXPECT_EQ(NativeHealthDisplay::recordTime(record("quantity", start, {}), {}),
                  QStringLiteral("Time unavailable"));
    }
    EXPECT_EQ(NativeHealthDisplay::dayHeading(u"not a day", {}), QStringLiteral("not a day"));
    // The day is read in the given zone. Read as UTC midnight and then shown in Los Angeles, it
    // would slip back to 4 March.
    EXPECT_EQ(NativeHealthDisplay::dayHeading(u"2025-03-05", QStringLiteral("America/Los_Angeles")),
              QStringLiteral("Mar 5, 2025"));
    // An unknown zone returns the input text untouched here, whereas recordTime() below falls back
    // to UTC.
    EXPECT_EQ(NativeHealthDisplay::timestamp(QStringLiteral("2025-03-05T14:30:00Z"), QStringLiteral("Not/AZone")),
              QStringLiteral("2025-03-05T14:30:00Z"));
    EXPECT_EQ(test::plainSpaces(NativeHealthDisplay::timestamp(QStringLiteral("2025-03-05T14:30:00Z"), {})),
              QStringLiteral("Mar 5, 2025, 2:30:00 PM"));
    EXPECT_EQ(test::plainSpaces(NativeHealthDisplay::recordTime(
                  record("quantity", QStringLiteral("2025-03-05T14:30:00Z"), {}), QStringLiteral("Not/AZone"))),
              QStringLiteral("2:30 PM"));

    // Dereferences the parse result without a check, so it may be given nothing but full
    // timestamps that parse.
    const auto at = [](const char* text) { return *NativeHealthPeriod::parse(QString::fromLatin1(text)); };
    EXPECT_FALSE(NativeHealthPeriod::parse(u"2025-03-05"));
    EXPECT_EQ(NativeHealthPeriod::parse(u"2025-03-05T10:00:00.5+02:00")->toUTC(),
              QDateTime(QDate(2025, 3, 5), QTime(8, 0, 0, 500), QTimeZone::utc()));
    // Just the date part counts; the time is dropped and midnight is taken in the zone, UTC when
    // none is given.
    EXPECT_EQ(NativeHealthPeriod::dayDate(u"2025-03-05T10:00:00Z", {}),
              QDateTime(QDate(2025, 3, 5), QTime(0, 0), QTimeZone::utc()));
    EXPECT_FALSE(NativeHealthPeriod::dayDate(u"March 5", {}));
    // A day that does not exist is refused and not rolled over into March.
    EXPECT_FALSE(NativeHealthPeriod::dayDate(u"2025-02-30", {}));

    // Limits count calendar dates, not elapsed time. The third row lasts a minute less than seven
    // full days but touches eight dates, so hourly refuses it. For daily, dates 366 apart pass and
    // 367 apart fail.
    const struct {
        const char* start;
        const char* end;
        const char* grouping;
        bool valid;
    } periods[] = {
        {"2025-03-01T00:01:00Z", "2025-03-01T23:59:00Z", "hourly", true},
        {"2025-03-01T00:01:00Z", "2025-03-07T23:59:00Z", "hourly", true},
        {"2025-03-01T00:01:00Z", "2025-03-08T00:00:00Z", "hourly", false},
        {"2024-01-01T12:00:00Z", "2025-01-01T12:00:00Z", "daily", true}, // 366 days
        {"2024-01-01T12:00:00Z", "2025-01-02T12:00:00Z", "daily", false},
        {"2025-03-02T00:00:00Z", "2025-03-01T00:00:00Z", "daily", false},
    };
    for (const auto& p : periods)
        EXPECT_EQ(NativeHealthPeriod::valid(at(p.start), at(p.end), QString::fromLatin1(p.grouping), {}), p.valid)
            << p.start << " " << p.end << " " << p.grouping;
}

TEST(HealthReader, StatusMetricsPointsAndCompatibility)
{
    test::ScopedLocale locale("en_US");
    // The catalog lists C, B, A while coverage lists A, B, C, so the results show which order is
    // kept.
    const char* status = R"({"connected":true,"coverage":[
        {"type_identifier":"A","attempted_at":"x","history_complete":true,"status":"ok","granularity":"daily"},
        {"type_identifier":"B","attempted_at":"x","history_complete":true,"status":"ok","granularity":"hourly"},
        {"type_identifier":"C","attempted_at":"x","history_complete":true,"status":"ok","granularity":"hourly_daily"}],
      "catalog":[{"identifier":"C","name":"C","family":"quantity","summary_resolutions":["daily","hourly"]},
                 {"identifier":"B","name":"B","family":"quantity","summary_resolutions":["hourly"]},
                 {"identifier":"A","name":"A","family":"quantity","summary_resolutions":["daily"]}]})";
    const auto decoded = json::decode<NativeHealthStatus>(QByteArray(status));
    const auto ids = [](const std::vector<NativeHealthCatalogEntry>& entries) {
        QStringList out;
        for (const auto& e : entries)
            out.append(e.identifier);
        return out;
    };
    // The catalog order wins. C qualifies through hourly_daily coverage and A through daily.
    EXPECT_EQ(ids(decoded.metrics(u"daily")), (QStringList{"C", "A"}));
    // B is not returned although its coverage and its catalog entry both say hourly; C, covered as
    // hourly_daily, is.
    EXPECT_EQ(ids(decoded.metrics(u"hourly")), QStringList{"C"});
    test::expectKeys<NativeHealthStatus>(
        status, {{"catalog", nullptr, false}, {"timezone", "null", true}, {"timezone", "3", false}});

    const char* pointJson =
        R"({"metric":"HKQuantityTypeIdentifierStepCount","date":"2025-03-05","timezone":"America/Los_Angeles",
        "resolution":"daily","bucket_start":"2025-03-05T08:00:00Z","bucket_end":"2025-03-06T08:00:00Z","unit":"count",
        "method":"sum","sources":[],"value":12,"partial":false})";
    NativeHealthPoint point = json::decode<NativeHealthPoint>(QByteArray(pointJson));
    // The metric and the bucket start together identify a point, so two buckets of one metric stay
    // distinct.
    EXPECT_EQ(point.id(), QStringLiteral("HKQuantityTypeIdentifierStepCount:2025-03-05T08:00:00Z"));
    EXPECT_EQ(test::plainSpaces(point.label()), QStringLiteral("Mar 5, 2025 PST"));
    // A daily point is placed at midnight of its own date in the chart's zone. Converting the
    // instant 08:00Z would put it at 09:00 in Berlin.
    EXPECT_EQ(point.chartDate(u"daily", QStringLiteral("Europe/Berlin")),
              QDateTime(QDate(2025, 3, 5), QTime(0, 0), QTimeZone("Europe/Berlin")));
    EXPECT_EQ(point.chartDate(u"hourly", {}), point.instant());
    point.resolution = QStringLiteral("hourly");
    point.bucket_start = QStringLiteral("2025-03-05T23:00:00Z");
    point.bucket_end = QStringLiteral("2025-03-06T00:00:00Z");
    EXPECT_EQ(test::plainSpaces(point.label()), QStringLiteral("Mar 5, 3:00 PM PST – Mar 5, 4:00 PM PST"));
    point.resolution = QStringLiteral("daily");
    // Even a daily label, which prints no end, needs a readable bucket end; without one it falls
    // back to the raw date.
    point.bucket_end.clear();
    EXPECT_EQ(point.label(), QStringLiteral("2025-03-05"));

    // Decoded afresh because point was changed above.
    NativeHealthPoint sum = json::decode<NativeHealthPoint>(QByteArray(pointJson));
    NativeHealthPoint statistics = sum;
    statistics.method = QStringLiteral("statistics");
    statistics.average = 70.0;
    // The average of 70 takes precedence over the value of 12, which is still set.
    EXPECT_EQ(statistics.reading(), 70.0);
    EXPECT_EQ(sum.reading(), 12.0);
    EXPECT_FALSE(NativeHealthPeriod::compatible({sum, statistics}));
    statistics.average.reset();
    // The method is still statistics, so a different method alone does not part the two points;
    // the presence of an average did.
    EXPECT_TRUE(NativeHealthPeriod::compatible({sum, statistics}));
    EXPECT_TRUE(NativeHealthPeriod::compatible({}));
}

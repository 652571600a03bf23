/*
 * Tests the analytics vocabulary, its value types and the records sent to PostHog. Enum cases are
 * checked against their raw texts, since those are what ends up in the JSON. Values are then
 * followed from the typed form to JSON and back, with their kind preserved. The last tests build
 * capture events and batches, compare the bytes written, and check that incomplete or mistyped
 * events are refused on reading.
 */
#include "TessaryCore/analytics/AnalyticsModels.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace tessary;

namespace {

using JV = AnalyticsJSONValue;

TEST(AnalyticsVocabulary, RawValues)
{
    EXPECT_EQ(analyticsFromRawValue<AnalyticsPropertyKey>(u"selected_tab"), AnalyticsPropertyKey::selectedTab);
    // Lookup works on the raw text, not on the name of the case in code, and it respects upper and
    // lower case.
    EXPECT_FALSE(analyticsFromRawValue<AnalyticsPropertyKey>(u"selectedTab"));
    EXPECT_EQ(analyticsRawValue(AnalyticsPropertyKey::sessionID), "session_id");
    EXPECT_EQ(analyticsRawValue(AnalyticsPropertyKey::taskToFetchMS), "task_to_fetch_ms");
    EXPECT_EQ(analyticsRawValue(AnalyticsPropertyKey::shortcutTrigger), "shortcut_trigger");
    EXPECT_EQ(analyticsRawValue(AnalyticsEventName::quibb_header_status_displayed), "quibb_header_status_displayed");
    EXPECT_EQ(analyticsRawValue(AnalyticsScreen::billingAddresses), "billing_addresses");
    EXPECT_FALSE(analyticsFromRawValue<AnalyticsScreen>(u"Chat"));
    // The sizes are fixed on purpose: adding or removing a key or an event must be matched here.
    // The loop below also catches two keys with the same raw text, because one text cannot map
    // back to both.
    EXPECT_EQ(json::EnumStrings<AnalyticsPropertyKey>::values.size(), 61u);
    EXPECT_EQ(json::EnumStrings<AnalyticsEventName>::values.size(), 13u);
    // Every raw text maps back to its own case.
    for (const auto& [key, raw] : json::EnumStrings<AnalyticsPropertyKey>::values)
        EXPECT_EQ(analyticsFromRawValue<AnalyticsPropertyKey>(QString::fromLatin1(raw)), key) << raw;
}

TEST(AnalyticsValue, Conversions)
{
    const QUuid id = QUuid::fromString(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
    const AnalyticsValue uuid = AnalyticsValue::fromUuid(id);
    EXPECT_EQ(uuid.jsonValue(), JV::fromString("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    EXPECT_EQ(uuid.stringValue(), "6f9619ff-8b86-d011-b42d-00c04fc964ff");
    // Reading a value as another type gives nothing instead of converting it: the text "true" is
    // not a boolean and the integer 1 is neither a text nor a boolean.
    EXPECT_EQ(AnalyticsValue::fromString("true").boolValue(), std::nullopt);
    EXPECT_EQ(AnalyticsValue::fromInt(1).stringValue(), std::nullopt);
    EXPECT_EQ(AnalyticsValue::fromInt(1).boolValue(), std::nullopt);
    EXPECT_EQ(AnalyticsValue::fromBool(false).boolValue(), false);
    EXPECT_EQ(AnalyticsValue::fromDouble(2.5).jsonValue(), JV::fromDouble(2.5));
    // Integer and real stay distinct kinds, so 2 and 2.0 are not equal even though the numbers
    // are.
    EXPECT_FALSE(AnalyticsValue::fromInt(2).jsonValue() == JV::fromDouble(2.0));
}

TEST(AnalyticsJSONValue, ReadsInOrder)
{
    // The kind is the first that fits. -9223372036854775808 is the smallest 64-bit integer and
    // stays an integer, while 9223372036854775808 is one above the largest and becomes a real.
    const struct {
        const char* json;
        JV::Kind kind;
    } cases[] = {
        {"true", JV::Kind::boolean},
        {"1", JV::Kind::integer},
        {"-9223372036854775808", JV::Kind::integer},
        {"1.5", JV::Kind::real},
        {"9223372036854775808", JV::Kind::real},
        {"\"1\"", JV::Kind::string},
        {"{}", JV::Kind::object},
        {R"({"a":{"b":false}})", JV::Kind::object},
    };
    for (const auto& c : cases) {
        // Each value is wrapped in an array to suit the vector being decoded, so 1.5 is read as
        // [1.5].
        const QByteArray doc = QByteArray("[") + c.json + "]";
        const auto values = json::decode<std::vector<JV>>(doc);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0].kind(), c.kind) << c.json;
        EXPECT_EQ(json::decode<std::vector<JV>>(json::encode(values)), values) << c.json;
    }
    // Null and arrays have no kind of their own, and they are refused inside an object as well as
    // at the top.
    for (const char* bad : {"[null]", "[[1]]", R"([{"a":null}])", R"([{"a":[]}])"})
        EXPECT_THROW(json::decode<std::vector<JV>>(QByteArray(bad)), json::DecodeError) << bad;
}

TEST(PostHogRecords, CaptureAndBatch)
{
    AnalyticsEvent event{AnalyticsEventName::mini_app_opened,
                         {{AnalyticsPropertyKey::destination, AnalyticsValue::fromString("files")},
                          {AnalyticsPropertyKey::elapsedMS, AnalyticsValue::fromInt(42)}}};
    // The zone is 3600 seconds ahead of UTC, so 08:09:10.750 is written as 07:09:10Z. The fraction
    // is cut off, as rounding would give second 11.
    const QDateTime at(QDate(2026, 3, 1), QTime(8, 9, 10, 750), QTimeZone(3600));
    const QUuid id = QUuid::fromString(QStringLiteral("ABCDEF01-2345-6789-ABCD-EF0123456789"));
    const PostHogCaptureEvent capture = makeCaptureEvent(event, "user-1", at, id);
    EXPECT_EQ(
        json::encodeBytes(capture),
        R"({"distinct_id":"user-1","event":"mini_app_opened","properties":{"destination":"files","elapsed_ms":42},)"
        R"("timestamp":"2026-03-01T07:09:10Z","uuid":"abcdef01-2345-6789-abcd-ef0123456789"})");
    EXPECT_EQ(json::decode<PostHogCaptureEvent>(json::encode(capture)), capture);

    const PostHogCaptureEvent bare = makeCaptureEvent({AnalyticsEventName::sign_out_tapped, {}}, "u", at, id);
    EXPECT_TRUE(json::encode(bare).toObject().value("properties").toObject().isEmpty());
    // toObject also returns an empty object when the key is missing, so the line above would pass
    // without any properties. This check proves that an empty object is really written.
    EXPECT_TRUE(json::encode(bare).toObject().value("properties").isObject());

    EXPECT_EQ(json::encodeBytes(PostHogBatchPayload{"phc_key", {}, "2026-03-01T07:09:10Z"}),
              R"({"api_key":"phc_key","batch":[],"sent_at":"2026-03-01T07:09:10Z"})");
    const QByteArray two = json::encodeBytes(PostHogBatchPayload{"k", {capture, bare}, "s"});
    const auto batch = json::parse(two).toObject().value("batch").toArray();
    ASSERT_EQ(batch.size(), 2);
    EXPECT_EQ(batch[1].toObject().value("event").toString(), "sign_out_tapped");

    // JSON has no form for NaN or infinity. Encoding must throw, both for a single event and for
    // one nested in a batch, so one such number stops the whole batch.
    PostHogCaptureEvent nan = bare;
    nan.properties.emplace("x", JV::fromDouble(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_THROW(json::encodeBytes(PostHogBatchPayload{"k", {nan}, "s"}), std::domain_error);
    // emplace would keep the NaN already stored under x; insert_or_assign replaces it, so infinity
    // is really what is tested.
    nan.properties.insert_or_assign("x", JV::fromDouble(INFINITY));
    EXPECT_THROW(json::encodeBytes(nan), std::domain_error);
}

TEST(PostHogRecords, CaptureReadIsStrict)
{
    // The extra key is ignored. The rejected texts below each break one thing: uuid missing,
    // distinct_id null, properties given as an array, a null property value, and a number for the
    // event name.
    const char* good = R"({"event":"e","distinct_id":"d","properties":{"a":1},"timestamp":"t","uuid":"u","extra":0})";
    EXPECT_NO_THROW(json::decode<PostHogCaptureEvent>(QByteArray(good)));
    for (const char* bad : {R"({"event":"e","distinct_id":"d","properties":{},"timestamp":"t"})",
                            R"({"event":"e","distinct_id":null,"properties":{},"timestamp":"t","uuid":"u"})",
                            R"({"event":"e","distinct_id":"d","properties":[],"timestamp":"t","uuid":"u"})",
                            R"({"event":"e","distinct_id":"d","properties":{"a":null},"timestamp":"t","uuid":"u"})",
                            R"({"event":1,"distinct_id":"d","properties":{},"timestamp":"t","uuid":"u"})"})
        EXPECT_THROW(json::decode<PostHogCaptureEvent>(QByteArray(bad)), json::DecodeError) << bad;
}

} // namespace

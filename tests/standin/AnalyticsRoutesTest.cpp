/*
 * Posts one fixed batch repeatedly to the ingestion endpoint, with the answers queued beforehand,
 * then reads back what the module recorded.
 */
#include "StandInBackend/modules/AnalyticsModule.h"
#include "tests/support/Http.h"
#include "tests/support/StandInFixture.h"

namespace tessary::test {
namespace {

class AnalyticsRoutes : public StandInFixture {
protected:
    standin::AnalyticsModule& ingestion() { return server->module<standin::AnalyticsModule>(); }
};

constexpr const char* batchBody =
    R"({"api_key":"key-1","sent_at":"2026-01-31T09:15:02Z","batch":[{"event":"$screen","distinct_id":"d1",)"
    R"("properties":{"$screen_name":"chat","n":1},"timestamp":"2026-01-31T09:15:00Z","uuid":"u1"}]})";

TEST_F(AnalyticsRoutes, RecordsEveryBatchAndAnswersAsScripted)
{
    // Each request takes one entry in order: 413, then 429 with its Retry-After value, then 500.
    // With the queue empty, the fourth gets the ordinary 200.
    ingestion().answerNext({{413}, {429, "120"}, {500}});
    EXPECT_EQ(http("POST", url("/ingest/batch"), batchBody).status, 413);
    const auto throttled = http("POST", url("/ingest/batch"), batchBody);
    EXPECT_EQ(throttled.status, 429);
    EXPECT_EQ(throttled.header("Retry-After"), "120");
    EXPECT_EQ(http("POST", url("/ingest/batch"), batchBody).status, 500);
    EXPECT_EQ(http("POST", url("/ingest/batch"), batchBody).status, 200);

    // Batches answered with an error are recorded too, so four posts leave four entries.
    ASSERT_EQ(ingestion().received().size(), 4u);
    EXPECT_EQ(ingestion().received()[1].answeredStatus, 429);
    const auto& first = ingestion().received()[0].payload;
    EXPECT_EQ(first.apiKey, QStringLiteral("key-1"));
    ASSERT_EQ(first.batch.size(), 1u);
    EXPECT_EQ(first.batch[0].properties.at(QStringLiteral("$screen_name")),
              AnalyticsJSONValue::fromString(QStringLiteral("chat")));
    // One event per batch, times four batches.
    EXPECT_EQ(ingestion().events().size(), 4u);

    EXPECT_EQ(http("POST", url("/ingest/batch"), R"({"api_key":"k"})").status, 400)
        << "a batch without events is refused";
    // Still four: a body refused as malformed is not recorded, unlike one refused by script.
    EXPECT_EQ(ingestion().received().size(), 4u);
}

} // namespace
} // namespace tessary::test

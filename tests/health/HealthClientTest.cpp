/*
 * Checks the client's health requests against the fixture's server: how query values and record
 * ids are encoded into the target, and how answers and refusals come back. Each test runs the
 * client's calls to their end with runTask, then looks at the result or at the requests the server
 * logged.
 */
#include "tests/health/HealthSyncFixture.h"

namespace tessary::test {
namespace {

using HealthClient = HealthSyncFixture;

// The targets are compared as raw text, so order and encoding both count. An empty family must
// still be sent as "family=", and the plus must become %2B because a bare one is often read as a
// space.
TEST_F(HealthClient, QueriesGoInTheirOrderWithEveryValueEncoded)
{
    connectHere();
    runTask(client->records(QString(), 0, token));
    runTask(client->metrics(QStringLiteral("a+b"), QStringLiteral("hourly"), QStringLiteral("2024-05-09"),
                            QStringLiteral("2024-05-10"), token));
    const auto records = requestsTo("GET", "/api/v1/health/records");
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].target, "/api/v1/health/records?family=&offset=0");
    const auto metrics = requestsTo("GET", "/api/v1/health/metrics");
    ASSERT_EQ(metrics.size(), 1);
    EXPECT_EQ(metrics[0].target,
              "/api/v1/health/metrics?metrics=a%2Bb&grouping=hourly&start=2024-05-09&end=2024-05-10");
}

TEST_F(HealthClient, ARecordIdStaysOnePathSegment)
{
    connectHere(QStringLiteral("UTC"), 8);
    const AppleHealthRecord first = runTask(client->record(QStringLiteral("rec-1"), token));
    EXPECT_EQ(first.family, QStringLiteral("sleep"));
    EXPECT_THROW(runTask(client->record(QStringLiteral("../../auth/profile"), token)), APIError);
    // The call failed only after one request had gone out, with its slashes encoded as %2F, so the
    // id never climbed to another path.
    EXPECT_EQ(requestsTo("GET", "/api/v1/health/records/..%2F..%2Fauth%2Fprofile").size(), 1);
    EXPECT_TRUE(requestsTo("GET", "/auth/profile").isEmpty());
    server->clearRequests();
    // Encoding cannot protect these ids: dots stay as they are and path normalisation would drop
    // the segment, while an empty id leaves none. They must fail before sending, and the log was
    // cleared above so that the final check sees only this loop.
    for (const QString& id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        try {
            runTask(client->record(id, token));
            ADD_FAILURE() << "sent " << id.toStdString();
        } catch (const APIError& error) {
            EXPECT_EQ(error.kind(), APIError::Kind::invalidURL);
        }
    }
    EXPECT_TRUE(requestsTo("GET", "/api/v1/health").isEmpty());
}

TEST_F(HealthClient, StatusAnswersDecodeWithTheirOptionalFieldsAbsent)
{
    // Read before connecting, so the optional fields must be missing without the decoding failing.
    const AppleHealthStatus none = runTask(client->status(token));
    EXPECT_FALSE(none.connected);
    EXPECT_FALSE(none.generation);
    EXPECT_FALSE(none.last_batch_id);
    const QUuid generation = connectHere();
    const AppleHealthStatus connected = runTask(client->status(token));
    EXPECT_EQ(connected.generation, generation);
    EXPECT_EQ(connected.coverage.size(), AppleHealthCatalog::types().size());
    EXPECT_THROW(runTask(client->status(QStringLiteral("not-a-session"))), APIError);
}

} // namespace
} // namespace tessary::test

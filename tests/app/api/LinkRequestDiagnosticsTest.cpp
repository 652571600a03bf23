/*
 * Checks which requests get a diagnostics record and how the timings of a finished task become
 * analytics values. make() answers null for a request it doesn't cover; otherwise recordMetrics()
 * and markBackgrounded() feed the record and values() reads it back. The timings are offsets from
 * one start time, so the expected milliseconds don't depend on the clock.
 */
#include "Tessary/api/LinkRequestDiagnostics.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

// An absent key becomes nullopt instead of the exception at() would throw, so a test can assert
// that a phase was left out, as it does for tlsMS.
std::optional<double> realValue(const std::map<AnalyticsPropertyKey, AnalyticsValue>& values, AnalyticsPropertyKey key)
{
    const auto it = values.find(key);
    if (it == values.end()) {
        return std::nullopt;
    }
    return it->second.jsonValue().real();
}

TEST(LinkRequestDiagnostics, AppliesOnlyToGetsOfTheFiveLinkPaths)
{
    const QUrl base(QStringLiteral("https://api.tessary.app"));
    EXPECT_NE(LinkRequestDiagnostics::make("GET", base.resolved(QUrl("/link/purchases"))), nullptr);
    EXPECT_NE(LinkRequestDiagnostics::make("GET", base.resolved(QUrl("/link/balance"))), nullptr);
    // The match is on the whole path, not on a prefix: /link/balance passes, but a further segment
    // such as /setup or an id rules it out.
    EXPECT_EQ(LinkRequestDiagnostics::make("GET", base.resolved(QUrl("/link/balance/setup"))), nullptr);
    EXPECT_EQ(LinkRequestDiagnostics::make("GET", base.resolved(QUrl("/link/purchases/42"))), nullptr);
    EXPECT_EQ(LinkRequestDiagnostics::make("POST", base.resolved(QUrl("/link/balance"))), nullptr);
}

TEST(LinkRequestDiagnostics, SumsPhasesOverTransactionsAndTakesTheLastConnection)
{
    auto record = LinkRequestDiagnostics::make("GET", QUrl(QStringLiteral("https://api.tessary.app/link/money")));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->values().at(AnalyticsPropertyKey::metricsAvailable).boolValue(), false);
    EXPECT_EQ(record->values().at(AnalyticsPropertyKey::backgroundedDuringRequest).boolValue(), false);

    const QDateTime t0 = QDateTime::currentDateTimeUtc();
    TaskMetrics metrics;
    metrics.taskIntervalStart = t0;
    metrics.taskIntervalSeconds = 0.5;
    metrics.redirectCount = 1;
    TaskMetrics::Transaction first;
    first.fetchStart = t0.addMSecs(5);
    first.domainLookupStart = t0.addMSecs(5);
    first.domainLookupEnd = t0.addMSecs(25);
    first.requestStart = t0.addMSecs(30);
    first.requestEnd = t0.addMSecs(31);
    first.responseStart = t0.addMSecs(100);
    first.responseEnd = t0.addMSecs(90); // negative: contributes nothing
    first.networkProtocolName = QStringLiteral("h2");
    // Has no lookup times, so the DNS total stays at the first transaction's 25 - 5 = 20 ms.
    TaskMetrics::Transaction second;
    second.fetchStart = t0.addMSecs(110);
    second.requestStart = t0.addMSecs(120);
    second.requestEnd = t0.addMSecs(122);
    second.responseStart = t0.addMSecs(200);
    second.responseEnd = t0.addMSecs(210);
    second.reusedConnection = true;
    second.networkProtocolName = QStringLiteral("spdy/3");
    metrics.transactions = {first, second};
    record->recordMetrics(metrics);
    record->markBackgrounded();

    const auto values = record->values();
    EXPECT_EQ(values.at(AnalyticsPropertyKey::metricsAvailable).boolValue(), true);
    EXPECT_EQ(values.at(AnalyticsPropertyKey::backgroundedDuringRequest).boolValue(), true);
    EXPECT_EQ(realValue(values, AnalyticsPropertyKey::taskMS), 500.0);
    // Taken from the first fetch alone (5 ms after the task began); the second fetch at 110 ms
    // adds nothing.
    EXPECT_EQ(realValue(values, AnalyticsPropertyKey::taskToFetchMS), 5.0);
    EXPECT_EQ(realValue(values, AnalyticsPropertyKey::dnsMS), 20.0);
    EXPECT_EQ(realValue(values, AnalyticsPropertyKey::fetchToRequestMS), 25.0 + 10.0);
    EXPECT_EQ(realValue(values, AnalyticsPropertyKey::requestMS), 1.0 + 2.0);
    // Request end to response start: 100 - 31 = 69 for the first, 200 - 122 = 78 for the second.
    EXPECT_EQ(realValue(values, AnalyticsPropertyKey::firstByteMS), 69.0 + 78.0);
    EXPECT_EQ(realValue(values, AnalyticsPropertyKey::responseMS), 10.0);
    // Neither transaction has TLS times, so the key is missing rather than reported as 0.
    EXPECT_EQ(realValue(values, AnalyticsPropertyKey::tlsMS), std::nullopt);
    EXPECT_EQ(values.at(AnalyticsPropertyKey::reusedConnection).boolValue(), true);
    // The last transaction decides, otherwise this would be the first one's h2; a protocol name
    // such as spdy/3 is reported as "other".
    EXPECT_EQ(values.at(AnalyticsPropertyKey::networkProtocol).stringValue(), QStringLiteral("other"));
    EXPECT_EQ(values.at(AnalyticsPropertyKey::transactionCount).jsonValue().integer(), 2);
}

} // namespace
} // namespace tessary

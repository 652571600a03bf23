// The health sync's summary recompute over a year of hourly buckets, and the heap a synced record
// holds.
#include "bench/BenchApplication.h"
#include "bench/BenchHeap.h"
#include "TessaryCore/health/AppleHealthSync.h"

#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

namespace tessary {
namespace {

// A store whose statistics are ready-made hourly buckets, so the engine's own work is measured.
class BucketStore : public UnavailableHealthStore {
public:
    // Filled before the sync runs. The statistics call ignores its arguments and hands back all of
    // these buckets, whatever range is asked for.
    std::vector<HealthStatisticsBucket> buckets;
    QCoro::Task<std::vector<HealthStatisticsBucket>>
    statistics(QString, QDateTime, QDateTime, QDateTime, HealthInterval, QTimeZone, bool, CancellationToken) override
    {
        // A copy: co_return moves from the lvalue it is given.
        co_return std::vector<HealthStatisticsBucket>(buckets);
    }
    QCoro::Task<QString> preferredUnit(QString) override { co_return QStringLiteral("count"); }
    QCoro::Task<QDateTime> earliestPermittedDate(QString) override { co_return QDateTime(); }
};

// Answers each call at once with a default value and touches no network. It is here because the
// sync's constructor wants a client.
class NoClient : public AppleHealthClient {
public:
    QCoro::Task<AppleHealthStatus> status(QString) override { co_return {}; }
    QCoro::Task<AppleHealthStatus> disconnect(QString) override { co_return {}; }
    QCoro::Task<AppleHealthPage> records(QString, qint64, QString) override { co_return {}; }
    QCoro::Task<AppleHealthRecord> record(QString, QString) override { co_return {}; }
    QCoro::Task<AppleHealthMetricPage> metrics(QString, QString, QString, QString, QString) override { co_return {}; }
    QCoro::Task<AppleHealthStatus> upload(QUuid, QByteArray, QString) override { co_return {}; }
};

// Awaited inside a coroutine of our own: the summaries stay in its frame.
QCoro::Task<std::size_t> countSummaries(AppleHealthSync& sync, const HealthTypeDescriptor& type, QDateTime start,
                                        QDateTime end)
{
    // The sync and the type are held by reference in this frame, so both must live until the task
    // ends. The caller sees to that by blocking in waitFor.
    auto summaries =
        co_await sync.summaries(type, start, end, QTimeZone("Europe/Berlin"), QStringLiteral("hourly"), {});
    co_return summaries.size();
}

void BM_HealthSummaryRecompute(benchmark::State& state)
{
    bench::application();
    const qint64 hours = state.range(0);
    const QDateTime end(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc());
    // Counted back from a fixed end, so the dates do not depend on the day of the run: 720 hours
    // start on 2 December 2024 and end at midnight UTC on 1 January 2025.
    const QDateTime start = end.addSecs(-3600 * hours);
    BucketStore store;
    store.buckets.reserve(std::size_t(hours));
    // Bucket h ends where bucket h + 1 starts, so the range has no gaps. Values climb from 0 to
    // 899 and start over: 8760 hours make nine full climbs and 660 steps of a tenth.
    for (qint64 h = 0; h < hours; ++h)
        store.buckets.push_back({start.addSecs(3600 * h),
                                 start.addSecs(3600 * (h + 1)),
                                 {double(h % 900), {}, {}, {}},
                                 {QStringLiteral("Phone")}});
    NoClient client;
    QTemporaryDir dir;
    QSettings defaults(dir.filePath(QStringLiteral("d.ini")), QSettings::IniFormat);
    // Made after the client, the store, the settings and the folder it is given, and so destroyed
    // before them.
    AppleHealthSync sync(client, store, defaults, dir.path());
    const HealthTypeDescriptor& steps = AppleHealthCatalog::types().front();
    std::size_t made = 0;
    for (auto _ : state)
        made = QCoro::waitFor(countSummaries(sync, steps, start, end));
    state.counters["summaries"] = double(made);
    // Ties each time to its number of buckets, 720, 2880 or 8760, from which the linear fit asked
    // for at registration is worked out.
    state.SetComplexityN(hours);
}
BENCHMARK(BM_HealthSummaryRecompute)
    ->Arg(24 * 30)
    ->Arg(24 * 120)
    ->Arg(24 * 365)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void BM_HealthRecordHeap(benchmark::State& state)
{
    for (auto _ : state) {
        // Taken afresh in each iteration, once the previous iteration's records are gone, so
        // earlier rounds do not add to the figure.
        const std::size_t before = bench::heapInUse();
        std::vector<AppleHealthRecord> records;
        // Room for all records is taken in one block, so the figure holds no spare capacity from a
        // growing vector. The block itself is counted, at the size of one record struct each.
        records.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            AppleHealthRecord record;
            record.id = QStringLiteral("rec-%1").arg(i);
            // Built at run time, so each record carries this text on the heap. Texts assigned
            // straight from QStringLiteral point at static data and add nothing to the figure.
            record.source_id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            record.family = QStringLiteral("workout");
            record.type_identifier = QStringLiteral("HKWorkoutTypeIdentifier");
            record.start = QStringLiteral("2024-05-10T15:00:00Z");
            record.end = QStringLiteral("2024-05-10T15:30:00Z");
            record.source = QStringLiteral("Watch");
            record.payload.emplace(QStringLiteral("activity"), HealthValue::string(QStringLiteral("Running")));
            record.payload.emplace(QStringLiteral("duration_seconds"), HealthValue::number(1800));
            records.push_back(std::move(record));
        }
        // Read while the records are still alive. A growth of 12,000,000 bytes over the 10,000
        // records would be reported as 1200. Each iteration overwrites the counter, so the last
        // one stands.
        state.counters["bytes_per_record"] = double(bench::heapInUse() - before) / 10000.0;
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(BM_HealthRecordHeap)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tessary

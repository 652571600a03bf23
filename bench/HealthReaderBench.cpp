// The Health records list taking a page of 50 at 100 and at 10,000 records: the merge, its dedupe
// by source and the day rows it appends.
#include "bench/BenchApplication.h"
#include "bench/BenchRatio.h"
#include "Tessary/features/health/ui/HealthRecordsView.h"

#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>

namespace tessary {
namespace {

// The list and the rows sit behind unique_ptr, so moving the struct out of listedRecords leaves
// both objects at their addresses. The offset is where the next page starts, and merge moves it on
// after each page.
struct ListedRecords {
    std::unique_ptr<HealthRecordList> list = std::make_unique<HealthRecordList>();
    std::unique_ptr<HealthRecordRows> rows = std::make_unique<HealthRecordRows>();
    qint64 offset = 0;
};

AppleHealthPage nextPage(qint64 offset)
{
    AppleHealthPage page;
    const QDateTime base(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());
    for (qint64 i = offset; i < offset + 50; ++i) {
        AppleHealthRecord record;
        record.id = QStringLiteral("rec-%1").arg(i);
        // A name-based UUID gives the same id for the same index on each run and a different one
        // for each other index, so records of later pages do not count as repeats of earlier ones.
        record.source_id = QUuid::createUuidV5(QUuid(), QString::number(i)).toString(QUuid::WithoutBraces).toUpper();
        record.family = QStringLiteral("workout");
        record.type_identifier = QStringLiteral("HKWorkoutTypeIdentifier");
        // Each record starts 90 minutes before the one ahead of it, so 16 fall on a day and a page
        // of 50 reaches back over 75 hours. Later pages therefore bring older days.
        record.start = base.addSecs(-i * 5400).toString(Qt::ISODate);
        record.source = QStringLiteral("Watch");
        record.payload.emplace(QStringLiteral("activity"), HealthValue::string(QStringLiteral("Running")));
        record.payload.emplace(QStringLiteral("duration_seconds"), HealthValue::number(1800));
        page.records.push_back(std::move(record));
    }
    page.next_offset = offset + 50 + 50;
    return page;
}

void merge(ListedRecords& listed)
{
    // Read before the page is applied: append needs the count from before the merge to know where
    // the new records begin.
    const std::size_t before = listed.list->records().size();
    listed.list->apply(listed.offset, nextPage(listed.offset));
    listed.offset += 50;
    if (!listed.rows->append(*listed.list, before, {}, QStringLiteral("UTC")))
        listed.rows->reset(*listed.list, {}, {}, QStringLiteral("UTC"));
}

ListedRecords listedRecords(int size)
{
    ListedRecords listed;
    listed.list->apply(0, nextPage(0));
    std::vector<std::size_t> all(listed.list->records().size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    listed.rows->reset(*listed.list, all, {}, QStringLiteral("UTC"));
    listed.offset = 50;
    // The first page came through reset, so at 50 new records a pass, 100 takes one merge and
    // 10,000 takes 199. The loop ends only because the ids differ and the list grows.
    while (qsizetype(listed.list->records().size()) < size)
        merge(listed);
    return listed;
}

void BM_HealthRecordsPageMerge(benchmark::State& state)
{
    bench::application();
    bench::ratioOf(state, 100, 10000, listedRecords, merge);
}
BENCHMARK(BM_HealthRecordsPageMerge)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tessary

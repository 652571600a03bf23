// Reading an address book of vCards and encoding the upload body: linear in the number of
// contacts; the time and the peak heap are reported per size.
#include "BenchHeap.h"
#include "Tessary/addressbook/VCardRecords.h"
#include "TessaryCore/contacts/PhoneContactSnapshot.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QByteArray addressBook(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        out +=
            QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:c%1\r\nN:Family%1;Given%1;;;\r\nFN:Given%1 Family%1\r\n"
                           "ORG:Company %1\r\nTEL;TYPE=CELL:+1555%2\r\nEMAIL;TYPE=WORK:p%1@example.org\r\n"
                           "ADR;TYPE=HOME:;;%1 Main St;Springfield;IL;62701;USA\r\nBDAY:1980-01-02\r\nEND:VCARD\r\n")
                .arg(i)
                .arg(i, 7, 10, QLatin1Char('0'))
                .toUtf8();
    }
    return out;
}

void readAndEncode(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QByteArray stream = addressBook(count);
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = tessary::bench::heapInUse();
        // Each record goes into the body as it is read, as the address book's read does.
        tessary::PhoneContactSnapshotWriter writer({QUuid::createUuid(), 1, QStringLiteral("full")});
        tessary::readVCardStream(stream, [&](tessary::PhoneContactRecord record) { return writer.append(record); });
        const QByteArray body = writer.finish();
        peak = std::max(peak, tessary::bench::heapInUse() - before);
        benchmark::DoNotOptimize(body.size());
    }
    state.counters["peak_heap_MB"] = double(peak) / (1024.0 * 1024.0);
    state.counters["contacts"] = count;
    state.SetComplexityN(count);
}
BENCHMARK(readAndEncode)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

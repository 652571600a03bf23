// Capturing analytics events into the queue the uploader keeps on disk. Every capture builds the event,
// appends it to a queue held at N events (the oldest leaving, as at the cap) and rewrites the queue file
// atomically, as the uploader does after every change; each run is 10,000 captures. The file write is the
// only part that grows with N, which the second benchmark (no file) shows.
#include "TessaryCore/analytics/PostHogEventQueue.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using JV = tessary::AnalyticsJSONValue;

const tessary::PostHogIdentity identity{QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"),
                                        {{QStringLiteral("authenticated"), JV::fromBool(true)},
                                         {QStringLiteral("selected_tab"), JV::fromString(QStringLiteral("chat"))}}};

tessary::PostHogCaptureEvent capture(int n)
{
    return tessary::makePostHogCapture(
        QStringLiteral("mini_app_data_request_completed"),
        {{QStringLiteral("destination"), JV::fromString(QStringLiteral("gmail"))},
         {QStringLiteral("operation"), JV::fromString(QStringLiteral("/api/v1/connections/google/gmail"))},
         {QStringLiteral("status"), JV::fromString(QStringLiteral("decoded"))},
         {QStringLiteral("elapsed_ms"), JV::fromDouble(12.5 + n)}},
        identity, QDateTime::currentDateTimeUtc(), QUuid::createUuid());
}

tessary::PostHogEventQueue queueOf(int events)
{
    tessary::PostHogEventQueue queue(events);
    for (int i = 0; i < events; ++i)
        queue.enqueue(capture(i));
    return queue;
}

void BM_CaptureIntoPersistedQueue(benchmark::State& state)
{
    const int held = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Analytics/posthog-events-v1.json"));
    tessary::PostHogEventQueue queue = queueOf(held);
    int n = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        queue.enqueue(capture(n++));
        const QByteArray contents = queue.fileContents();
        bytes += contents.size();
        if (!tessary::PostHogQueueFile::write(path, contents))
            state.SkipWithError("the queue file could not be written");
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["file_bytes"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CaptureIntoPersistedQueue)->Arg(10)->Arg(100)->Arg(1000)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_CaptureWithoutFile(benchmark::State& state)
{
    tessary::PostHogEventQueue queue = queueOf(static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(queue.enqueue(capture(n++)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CaptureWithoutFile)->Arg(10)->Arg(100)->Arg(1000)->Iterations(10000)->Unit(benchmark::kMicrosecond);

} // namespace

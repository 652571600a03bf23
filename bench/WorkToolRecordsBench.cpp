// Decoding a Linear collection and a Todoist page of 1,000 and 10,000 items, with the heap each
// decoded item holds; and the GitHub list's search over 10,000 loaded rows for one query, which
// runs on every keystroke and so must fit in a frame.
#include "TessaryCore/worktools/GitHubRecords.h"
#include "TessaryCore/worktools/LinearRecords.h"
#include "TessaryCore/notes/TodoistRecords.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "bench/BenchHeap.h"

#include <benchmark/benchmark.h>

namespace {

using tessary::bench::heapInUse;

using namespace tessary;

// Builds the input once per benchmark run, before any timing, with the two parts the decoder is
// given: issues and projects, each holding its nodes and a pageInfo.
QByteArray linearCollection(int count)
{
    QJsonArray issues;
    for (int i = 0; i < count; ++i) {
        // Texts that carry i differ from issue to issue and the priority cycles through 0 to 4, so
        // issue 7 gets 2. State, project, team and label repeat, which keeps the input growing in
        // step with count.
        issues.append(QJsonObject{
            {"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {"identifier", QStringLiteral("ENG-%1").arg(i)},
            {"title", QStringLiteral("Crash when opening item %1 after a restart").arg(i)},
            {"description", QStringLiteral("Steps to reproduce the crash of item %1.").arg(i)},
            {"url", QStringLiteral("https://linear.app/acme/issue/ENG-%1").arg(i)},
            {"priority", i % 5},
            {"priorityLabel", "High"},
            {"updatedAt", "2025-03-05T10:00:00.000Z"},
            {"state", QJsonObject{{"id", "s1"}, {"name", "In Progress"}, {"type", "started"}}},
            {"assignee", QJsonObject{{"name", "Ana Lima"}}},
            {"project", QJsonObject{{"id", "p1"}, {"name", "Launch"}}},
            {"team", QJsonObject{{"id", "t1"}, {"name", "Core"}, {"key", "ENG"}}},
            {"labels", QJsonObject{{"nodes", QJsonArray{QJsonObject{{"id", "l1"}, {"name", "bug"}}}}}},
        });
    }
    const QJsonObject page{{"hasNextPage", true}, {"endCursor", "cursor"}};
    // The project list is empty apart from its pageInfo, so nearly all of the measured cost comes
    // from the issues.
    const QJsonObject root{{"issues", QJsonObject{{"nodes", issues}, {"pageInfo", page}}},
                           {"projects", QJsonObject{{"nodes", QJsonArray{}}, {"pageInfo", page}}}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Has the same signature as linearCollection, so that decodeBench can take either one as its make
// argument.
QByteArray todoistPage(int count)
{
    QJsonArray tasks;
    for (int i = 0; i < count; ++i) {
        // The fields vary so that one page exercises several shapes. Of 1,000 tasks, the 334 with
        // i divisible by 3 have description text, and the 250 with i divisible by 4 have a string
        // in recurring where the others have false. The ids start beyond the 32-bit range and are
        // written as strings.
        tasks.append(QJsonObject{
            {"id", QString::number(8000000000LL + i)},
            {"content", QStringLiteral("Call the dentist about appointment %1").arg(i)},
            {"description", i % 3 ? QString() : QStringLiteral("Bring the insurance card.")},
            {"projectId", "2203306141"},
            {"priority", "p2"},
            {"checked", false},
            {"dueDate", "2025-03-07"},
            {"recurring", i % 4 ? QJsonValue(false) : QJsonValue("every monday")},
            {"labels", QJsonArray{"errand"}},
        });
    }
    return QJsonDocument(QJsonObject{{"tasks", tasks}, {"nextCursor", "n"}, {"hasMore", true}})
        .toJson(QJsonDocument::Compact);
}

// One decode gives the heap figure and the loop after it gives the time, both over the same bytes.
// Record must be the type that the output of make decodes to.
template <typename Record>
void decodeBench(benchmark::State& state, QByteArray (*make)(int))
{
    const int count = int(state.range(0));
    const QByteArray bytes = make(count);
    // The heap once, outside the timing: reading malloc's books walks its free lists, which a
    // large decoded page just freed makes long.
    const std::size_t before = heapInUse();
    double heap = 0;
    {
        // The input is already allocated when before is read, so it is not counted. The page's own
        // storage is spread over the items too, and the inner scope frees this copy before the
        // timed loop begins.
        const auto decoded = json::decode<Record>(bytes);
        heap = double(heapInUse() - before) / count;
    }
    for (auto _ : state) {
        // The result is destroyed at the end of each pass, so the time covers freeing the page as
        // well as building it.
        auto decoded = json::decode<Record>(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["heap_per_item"] = heap;
    // Count is multiplied by the iterations and divided by the time: 1,000 items at 2 ms a pass
    // reads as 500,000.
    state.counters["items_per_second"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodeLinearCollection(benchmark::State& state)
{
    decodeBench<NativeLinearCollection>(state, linearCollection);
}
BENCHMARK(BM_DecodeLinearCollection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DecodeTodoistPage(benchmark::State& state)
{
    decodeBench<NativeTodoistPage>(state, todoistPage);
}
BENCHMARK(BM_DecodeTodoistPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GitHubMatches(benchmark::State& state)
{
    std::vector<NativeGitHubItem> items(size_t(state.range(0)));
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].id = qint64(i);
        items[i].title = QStringLiteral("Fix the flaky upload test number %1").arg(i);
        items[i].repository = QStringLiteral("acme/tools");
        items[i].author = QStringLiteral("ana-lima");
        items[i].labels = std::vector<QString>{QStringLiteral("bug"), QStringLiteral("ci")};
    }
    for (auto _ : state) {
        // The count restarts on each pass and goes to DoNotOptimize, since the compiler could
        // otherwise drop a search whose result is unused.
        qsizetype kept = 0;
        // The number 99 begins 99, 990 to 999 and 9900 to 9999, so 111 of the 10,000 titles carry
        // it. The rows that do not match have to be ruled out, which is the bulk of the work.
        for (const NativeGitHubItem& item : items)
            kept += item.matches(u"Upload test number 99") ? 1 : 0;
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_GitHubMatches)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

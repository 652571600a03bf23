// The work-tool stores as lists grow: a page of 50 merged into 100 and into 10,000 loaded entries,
// the Linear list grouped and searched per keystroke, a changed issue applied, and the heap an issue holds.
#include "TessaryCore/worktools/GitHubStores.h"
#include "TessaryCore/worktools/LinearSections.h"
#include "TessaryCore/worktools/LinearStores.h"
#include "TessaryCore/worktools/MondayStores.h"
#include "bench/BenchRatio.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "bench/BenchHeap.h"

#include <benchmark/benchmark.h>

namespace {

using tessary::bench::heapInUse;

using namespace tessary;

// Gives the same issue for the same i, so stores, pages and JSON built from it agree between runs.
// The index must not be negative, because it also selects from the types array.
NativeLinearIssue issue(int i)
{
    NativeLinearIssue issue;
    // Padded with zeros to six digits, so 42 becomes lin_000042 and, below a million, text order
    // is the same as number order.
    issue.id = QStringLiteral("lin_%1").arg(i, 6, 10, QChar(u'0'));
    issue.identifier = QStringLiteral("ENG-%1").arg(i);
    issue.title = QStringLiteral("Sync fails on slow networks (%1)").arg(i);
    issue.url = QStringLiteral("https://linear.app/t/issue/ENG-%1").arg(i);
    issue.priorityLabel = QStringLiteral("Medium");
    issue.updatedAt = QStringLiteral("2026-12-10T09:30:00.000Z");
    static const char* const types[] = {"backlog", "unstarted", "started", "completed", "canceled", "triage"};
    // The state id and type move together through six values: issue 9 gets s3 and completed. Any
    // six consecutive issues therefore cover every type, which gives the grouping several groups
    // to fill.
    issue.state = {QStringLiteral("s%1").arg(i % 6), QStringLiteral("State"), QString::fromLatin1(types[i % 6])};
    issue.assignee = NativeLinearIssue::Person{QStringLiteral("Grace Hopper")};
    // Fifty projects are shared by all issues, so 1,000 issues put 20 in each. The id and the name
    // use the same remainder and so stay paired.
    issue.project =
        NativeLinearIssue::Project{QStringLiteral("p%1").arg(i % 50), QStringLiteral("Project %1").arg(i % 50)};
    issue.team = {QStringLiteral("team"), QStringLiteral("Engineering"), QStringLiteral("ENG"), std::nullopt};
    return issue;
}

// Answers at once with the page it holds.
struct ReadyClients : MondayClient, LinearClient, GitHubClient {
    NativeMondayPage mondayPage;
    NativeLinearCollection linearPage;
    NativeGitHubCollection gitHubPage;

    QCoro::Task<NativeMondayBoards> mondayBoards(QString, std::optional<QString>, QString) override { co_return {}; }
    QCoro::Task<NativeMondayPage> mondayBoard(QString, QString, QString, std::optional<QString>, QString) override
    {
        // The page is a member, so co_return copies it and leaves it in place for the next call.
        // That copy is part of what a timed load costs.
        co_return mondayPage;
    }
    QCoro::Task<NativeMondayPage> mondayItem(QString, QString, QString) override { co_return mondayPage; }
    QCoro::Task<NativeLinearCollection> linearIssues(std::optional<QString>, QString, QString, QString) override
    {
        co_return linearPage;
    }
    QCoro::Task<NativeLinearIssueResponse> linearIssue(QString, QString) override { co_return {}; }
    QCoro::Task<NativeLinearIssueResponse> updateLinearIssue(QString, QString, QString) override { co_return {}; }
    QCoro::Task<NativeGitHubCollection> gitHubCollection(NativeGitHubKind, QString, QString, qint64, QString) override
    {
        co_return gitHubPage;
    }
    QCoro::Task<NativeGitHubItem> gitHubItem(NativeGitHubReference, QString) override { co_return {}; }

    // Fills all three pages with the entries from first up to, but not including, first + count.
    // For example, pages(100, 50) holds 100 to 149 under the cursor c100.
    void pages(int first, int count)
    {
        // The old pages are cleared first because the loop appends; without this a second call
        // would keep the earlier entries too.
        mondayPage = {};
        mondayPage.board.id = QStringLiteral("42");
        linearPage = {};
        gitHubPage = {};
        for (int i = first; i < first + count; ++i) {
            NativeMondayItem item;
            item.id = QString::number(i);
            item.name = QStringLiteral("Item %1").arg(i);
            mondayPage.items.push_back(item);
            linearPage.issues.nodes.push_back(issue(i));
            NativeGitHubItem entry;
            entry.id = i;
            entry.title = QStringLiteral("Entry %1").arg(i);
            gitHubPage.items.push_back(entry);
        }
        // Each page says that more follows, so a store that has just loaded one still has a next
        // page to ask for.
        const QString cursor = QStringLiteral("c%1").arg(first);
        mondayPage.cursor = cursor;
        linearPage.issues.pageInfo = {true, cursor};
        gitHubPage.has_more = true;
    }
};

// The clients answer at once, so every load has finished when it returns.
void settle(QCoro::Task<> task)
{
    if (!task.isReady())
        std::abort();
}

// Each store with `size` entries loaded and a further page of 50 new ones waiting.
struct LoadedWorkTool {
    // Must stay the first member: the stores below are constructed from *clients, and members are
    // destroyed in reverse order, so the clients outlive them.
    std::unique_ptr<ReadyClients> clients = std::make_unique<ReadyClients>();
    std::unique_ptr<NativeMondayBoardStore> monday = std::make_unique<NativeMondayBoardStore>(*clients);
    std::unique_ptr<NativeLinearStore> linear = std::make_unique<NativeLinearStore>(*clients);
    std::unique_ptr<NativeGitHubCollectionStore> github = std::make_unique<NativeGitHubCollectionStore>(*clients);
    int size = 0;

    explicit LoadedWorkTool(int size) : size(size) { reload(); }

    // The order matters: the first page must be loaded before the clients are refilled. With size
    // 100 the stores take entries 0 to 99, and entries 100 to 149 are left waiting for the next
    // load.
    void reload()
    {
        clients->pages(0, size);
        // The flag that is false here, and likewise in the two loads below, is the one
        // BM_MergeNextPage passes as true to fetch the further page.
        settle(monday->load(QStringLiteral("42"), QStringLiteral("t"), {}, {}, false));
        settle(linear->load(QStringLiteral("t"), {}, {}, false, false));
        settle(github->load(NativeGitHubKind::pulls, {}, {}, QStringLiteral("t"), false, false));
        clients->pages(size, 50);
    }
};

// Compares the merge at 100 and at 10,000 loaded entries, with one load on each of the three
// stores. The last lambda calls reload to restore the starting size; without it, another merge
// would receive the same 50 ids again.
void BM_MergeNextPage(benchmark::State& state)
{
    bench::ratioOf(
        state, 100, 10000, [](int size) { return std::make_unique<LoadedWorkTool>(size); },
        [](auto& loaded) {
            settle(loaded->monday->load(QStringLiteral("42"), QStringLiteral("t"), {}, {}, true));
            settle(loaded->linear->load(QStringLiteral("t"), {}, {}, true, false));
            settle(loaded->github->load(NativeGitHubKind::pulls, {}, {}, QStringLiteral("t"), true, false));
        },
        [](auto& loaded) { loaded->reload(); });
}
BENCHMARK(BM_MergeNextPage)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_ApplyChangedIssue(benchmark::State& state)
{
    bench::ratioOf(
        state, 100, 10000, [](int size) { return std::make_unique<LoadedWorkTool>(size); },
        [](auto& loaded) {
            // Takes a copy, so the stored issue is changed only through update. The position is
            // the middle of the list, 50 of 100 or 5,000 of 10,000, so neither end is favoured.
            NativeLinearIssue changed = loaded->linear->issues()[size_t(loaded->size / 2)];
            changed.title = QStringLiteral("Renamed");
            loaded->linear->update(changed, {}, {});
        });
}
BENCHMARK(BM_ApplyChangedIssue)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// One keystroke: the sections of the list for the search typed so far.
void BM_LinearSectionsPerKeystroke(benchmark::State& state)
{
    bench::ratioOf(
        state, 1000, 10000,
        [](int size) {
            std::vector<NativeLinearIssue> issues;
            for (int i = 0; i < size; ++i)
                issues.push_back(issue(i));
            return issues;
        },
        [](auto& issues) {
            // One run searches four times, so its time is the sum over these queries and not that
            // of a single one. They run from short to long, and the last is in lower case while
            // the identifiers are written ENG.
            for (const char* typed : {"", "e", "en", "eng-1"})
                benchmark::DoNotOptimize(linearIssueSections(issues, QString::fromLatin1(typed)));
        });
}
BENCHMARK(BM_LinearSectionsPerKeystroke)->Iterations(20)->Unit(benchmark::kMillisecond);

// Measures decoded issues alone, without a store around them, and sets their heap beside the size
// of the JSON they came from.
void BM_LinearIssueHeap(benchmark::State& state)
{
    QJsonArray nodes;
    // Each issue is encoded by the program's own encoder and parsed back into an object, so the
    // array has the field names and form that the decoder below expects.
    for (int i = 0; i < 2000; ++i)
        nodes.append(QJsonDocument::fromJson(json::encodeBytes(issue(i))).object());
    const QByteArray bytes = QJsonDocument(nodes).toJson(QJsonDocument::Compact);
    double heap = 0;
    for (auto _ : state) {
        // Both readings fall inside the timed loop, so the reported time includes them. The result
        // is still alive at the second reading and is freed at the end of the pass, before the
        // next one starts.
        const std::size_t before = heapInUse();
        auto decoded = json::decode<std::vector<NativeLinearIssue>>(bytes);
        const std::size_t after = heapInUse();
        benchmark::DoNotOptimize(decoded);
        // Spare capacity in the vector counts towards the issues. Each pass overwrites the figure,
        // so the counter shows the last of the five.
        heap = double(after - before) / double(decoded.size());
    }
    state.counters["heap_per_issue"] = heap;
    // The divisor is the number of issues built above and has to change with it. The array's
    // brackets and commas are included.
    state.counters["json_per_issue"] = double(bytes.size()) / 2000;
}
BENCHMARK(BM_LinearIssueHeap)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

// The notes and tasks stores as the user's data grows: a further page of 50 merged into 100 and into
// 10,000 loaded Todoist tasks and Notion pages (the same cost at both: ids sit in a hash), a
// transcript joined over 100 and over 1,000 pages (linear: ten times the pages, ten times the
// work), the Granola search per keystroke over 1,000 and 10,000 meetings (one pass: within 12
// times), and the heap a loaded Todoist task holds.
#include "TessaryCore/notes/GranolaMeetingsStore.h"
#include "TessaryCore/notes/NativeGranolaTranscriptStore.h"
#include "TessaryCore/notes/NativeNotionStore.h"
#include "TessaryCore/notes/TodoistTasksStore.h"
#include "bench/BenchHeap.h"
#include "bench/BenchRatio.h"

#include <QJsonArray>
#include <QTimeZone>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <cstdlib>

// A namespace of its own: the benchmarks are built in one unit with the others.
namespace tessary::notesbench {

using tessary::bench::heapInUse;

// Measures merging, joining, searching and decoding of notes data against in-memory clients.
// ReadyNotes holds the next answer for each service, and its coroutines finish without suspending,
// so settle() can insist that a store call is complete on return. A store asks for a page, the
// client gives whatever it currently holds, and the benchmark refills the client between loads to
// act out paging. Three benchmarks compare a small and a large size through ratioOf; the heap
// benchmark decodes tasks directly, without a store. The token is the same throughout.
const QString notesToken = QStringLiteral("t");

NativeTodoistTask task(int i)
{
    NativeTodoistTask t;
    t.id = QStringLiteral("td_%1").arg(i);
    t.content = QStringLiteral("Review the quarterly report (%1)").arg(i);
    // Every fourth task has a description and the others an empty one, so the decoded heap
    // reflects a mix.
    t.description = i % 4 == 0 ? QStringLiteral("Check the details first.") : QString();
    t.projectId = QStringLiteral("proj_%1").arg(i % 12);
    t.priority = QStringLiteral("p%1").arg(1 + i % 4);
    // The day is padded to two digits and cycles through 1 to 28: task 0 is due 2026-03-01 and
    // task 30 on 2026-03-03.
    t.dueDate = QStringLiteral("2026-03-%1").arg(1 + i % 28, 2, 10, QChar(u'0'));
    t.labels = std::vector<QString>{QStringLiteral("work")};
    return t;
}

NativeNotionPage page(int i)
{
    NativeNotionPage p;
    p.id = QStringLiteral("pg_%1").arg(i);
    p.title = QStringLiteral("Meeting notes %1").arg(i);
    p.url = QStringLiteral("https://www.notion.so/Page-%1").arg(i);
    p.path = QStringLiteral("Workspace / Team");
    return p;
}

// Answers every request at once with what it holds.
struct ReadyNotes : ConnectionsClient, GranolaClient, TodoistClient, NotionClient {
    // These are the answers the client gives, whatever cursor it is passed. A further page
    // therefore has to be put here before the store asks for it.
    NativeTodoistPage tasks;
    NativeNotionCollection pages;
    NativeGranolaTranscriptPage transcript;

    QUrl baseURL() const override { return {}; }
    QCoro::Task<NativeConnectionSummary> summary(QString) override { co_return {}; }
    QCoro::Task<ServiceConnection> serviceConnection(QString, QString) override
    {
        // Reports a connected service, the state in which the stores under test are measured.
        co_return ServiceConnection::withStatus(QStringLiteral("connected"));
    }
    QCoro::Task<ConnectionAuthorization> authorize(ConnectionService, std::vector<QString>, bool, bool, QString,
                                                   std::optional<QUuid>) override
    {
        co_return {};
    }
    QCoro::Task<> disconnect(ConnectionService, QString) override { co_return; }
    QCoro::Task<NativeGranolaPage> granolaMeetings(QString) override { co_return {}; }
    QCoro::Task<NativeGranolaDetail> granolaMeeting(QString, QString) override { co_return {}; }
    QCoro::Task<NativeGranolaTranscriptPage> granolaTranscript(QString, qint64 offset, QString) override
    {
        // The held page is copied because it serves every request. The next offset moves on by the
        // page's length: asking at 0 gives 4000, asking at 4000 gives 8000, so the store sees a
        // transcript that advances.
        NativeGranolaTranscriptPage next = transcript;
        next.next_offset = offset + transcript.transcript.size();
        co_return next;
    }
    QCoro::Task<NativeTodoistCatalog> todoistCatalog(QString) override { co_return {}; }
    QCoro::Task<NativeTodoistPage> todoistTasks(QString, QString, std::optional<QString>, QString) override
    {
        co_return tasks;
    }
    QCoro::Task<NativeTodoistDetail> todoistTask(QString, QString) override { co_return {}; }
    QCoro::Task<NativeTodoistDetail> updateTodoistTask(QString, NativeTodoistEdit, QString) override { co_return {}; }
    QCoro::Task<NativeTodoistDetail> completeTodoistTask(QString, QString) override { co_return {}; }
    QCoro::Task<NativeNotionHome> notionHome(std::optional<NativeNotionSection>, QString) override { co_return {}; }
    QCoro::Task<NativeNotionCollection> notionPages(QString, std::optional<NativeNotionSection>, std::optional<QString>,
                                                    QString) override
    {
        co_return pages;
    }
    QCoro::Task<NativeNotionContent> notionPage(QString, QString) override { co_return {}; }

    void pagesFrom(int first, int count)
    {
        // Clearing first makes this a replacement: entries of the earlier page must not be offered
        // again with the new ones.
        tasks = {};
        pages = {};
        pages.status = QStringLiteral("ready");
        for (int i = first; i < first + count; ++i) {
            tasks.tasks.push_back(task(i));
            pages.pages.push_back(page(i));
        }
        // The cursor is named after the first index, so the page starting at 0 carries c0 and the
        // one starting at 100 carries c100. Both pages say there is more to come, which keeps
        // loading further possible.
        tasks.nextCursor = pages.next_cursor = QStringLiteral("c%1").arg(first);
        tasks.hasMore = true;
    }
};

// The clients answer at once, so every load has finished when it returns.
void settle(QCoro::Task<> task)
{
    // With no event loop running, a suspended task would never resume, and the figures would
    // describe an unfinished load.
    if (!task.isReady())
        std::abort();
}

// A tasks list and a Notion collection with `size` entries loaded and a page of 50 new ones waiting.
struct LoadedNotes {
    // Declared before the stores and so destroyed after them, since the tasks store is built on
    // this object.
    std::unique_ptr<ReadyNotes> clients = std::make_unique<ReadyNotes>();
    std::unique_ptr<TodoistTasksStore> tasks;
    std::unique_ptr<NativeNotionStore> pages = std::make_unique<NativeNotionStore>();
    int size = 0;

    // The member is set before the body runs, which matters because reload() reads it.
    explicit LoadedNotes(int size) : size(size)
    {
        // One object is passed twice because it plays two client roles, the connection and the
        // tasks.
        tasks = std::make_unique<TodoistTasksStore>(
            *clients, *clients, [] { return std::optional(notesToken); }, Clock::system());
        reload();
    }

    void reload()
    {
        // The order is the point here: the client offers the first `size` entries, both stores
        // take them, and then the client is refilled with the 50 that follow. Refilling before
        // either load would give that store the wrong starting set.
        clients->pagesFrom(0, size);
        // Loading the connection also brings in the first tasks; the size check after the merge
        // relies on it.
        settle(tasks->loadConnection());
        // The false asks for a fresh collection, where the merge below passes true to add to the
        // one already loaded.
        settle(pages->load({}, NativeNotionSection::recent, notesToken, false, std::nullopt, *clients));
        clients->pagesFrom(size, 50);
    }
};

void BM_NotesMergeNextPage(benchmark::State& state)
{
    bench::ratioOf(
        state, 100, 10000, [](int size) { return std::make_unique<LoadedNotes>(size); },
        [](auto& loaded) {
            // Both merges belong to one run, so the figure is the sum of the tasks store and the
            // Notion store.
            settle(loaded->tasks->loadTasks(true));
            settle(
                loaded->pages->load({}, NativeNotionSection::recent, notesToken, true, std::nullopt, *loaded->clients));
            // A page that was refused or deduplicated away would make the run look cheap, so both
            // stores have to show exactly 50 more entries.
            if (loaded->tasks->tasks().size() != size_t(loaded->size + 50)
                || loaded->pages->collection()->pages.size() != size_t(loaded->size + 50))
                std::abort();
        },
        [](auto& loaded) { loaded->reload(); });
}
BENCHMARK(BM_NotesMergeNextPage)->Iterations(200)->Unit(benchmark::kMicrosecond);

// The whole transcript joined page by page: 100 pages against 1,000 of 4,000 characters each.
void BM_NotesJoinTranscript(benchmark::State& state)
{
    bench::ratioOf(
        state, 100, 1000,
        [](int pages) {
            // One page is enough for a transcript of any length, since the client hands out a copy
            // with an advancing offset each time.
            auto clients = std::make_unique<ReadyNotes>();
            clients->transcript = NativeGranolaTranscriptPage{QString(4000, u'w'), true, std::nullopt};
            return std::pair{std::move(clients), pages};
        },
        [](auto& subject) {
            // A new store for each run starts the join from empty text, so no reset function is
            // needed.
            NativeGranolaTranscriptStore store;
            settle(store.load(QStringLiteral("m"), notesToken, false, *subject.first));
            // Starts at 1 because the load above has already fetched the first page. For 100 pages
            // that is 1 + 99 loads and 400,000 characters in the end.
            for (int page = 1; page < subject.second; ++page)
                settle(store.load(QStringLiteral("m"), notesToken, true, *subject.first));
            if (store.text()->size() != qsizetype(subject.second) * 4000)
                std::abort();
        });
}
BENCHMARK(BM_NotesJoinTranscript)->Iterations(5)->Unit(benchmark::kMillisecond);

// One keystroke of the meetings search, with the seven-day filter on.
void BM_NotesGranolaSearchPerKeystroke(benchmark::State& state)
{
    // The model is declared after the clients it was built on, so it is destroyed before them.
    struct Meetings {
        std::unique_ptr<ReadyNotes> clients = std::make_unique<ReadyNotes>();
        std::unique_ptr<GranolaMeetingsStore> model;
    };
    bench::ratioOf(
        state, 1000, 10000,
        [](int size) {
            // The page reaches the model as the backend's answer would.
            struct Listing : ReadyNotes {
                // Replaces the empty meetings answer of ReadyNotes with a list the benchmark can
                // fill.
                NativeGranolaPage list;
                QCoro::Task<NativeGranolaPage> granolaMeetings(QString) override { co_return list; }
            };
            auto clients = std::make_unique<Listing>();
            // Meetings are spaced one hour apart going back from this moment: number 24 starts at
            // noon on 9 March, and 10,000 of them reach back about 416 days.
            const QDateTime start(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());
            static const char* const topics[] = {"Design review", "Weekly sync", "Customer call", "Roadmap planning"};
            for (int i = 0; i < size; ++i)
                clients->list.meetings.push_back(NativeGranolaMeeting{
                    QStringLiteral("m%1").arg(i),
                    QStringLiteral("%1 %2").arg(QLatin1StringView(topics[i % 4])).arg(i),
                    start.addSecs(-qint64(i) * 3600).toString(Qt::ISODate),
                    std::nullopt,
                    {QStringLiteral("Ada Lovelace <ada@example.com>"), QStringLiteral("Grace Hopper")}});
            Meetings m;
            m.model = std::make_unique<GranolaMeetingsStore>(
                *clients, *clients, [] { return std::optional(notesToken); }, Clock::system());
            settle(m.model->load());
            m.model->setRecent(true);
            // Moving the pointer leaves the object where it is, so what the model was given stays
            // valid. It has to come after the model is built and loaded, because the local pointer
            // is null from here on.
            m.clients = std::move(clients);
            return m;
        },
        [](auto& m) {
            // One run types four letters one after another, so its time covers four searches over
            // all the meetings, not one.
            for (const char* typed : {"d", "de", "des", "desi"}) {
                m.model->setQuery(QString::fromLatin1(typed));
                benchmark::DoNotOptimize(m.model->visibleMeetings());
            }
            // Back to an empty query, so the next run starts from the same state as the first.
            m.model->setQuery({});
        });
}
BENCHMARK(BM_NotesGranolaSearchPerKeystroke)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_NotesTodoistTaskHeap(benchmark::State& state)
{
    QJsonArray tasks;
    // Encoding through the codec and parsing back gives an array with the keys the decoder looks
    // for.
    for (int i = 0; i < 2000; ++i)
        tasks.append(QJsonDocument::fromJson(json::encodeBytes(task(i))).object());
    const QByteArray bytes = QJsonDocument(tasks).toJson(QJsonDocument::Compact);
    double heap = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto decoded = json::decode<std::vector<NativeTodoistTask>>(bytes);
        const std::size_t after = heapInUse();
        benchmark::DoNotOptimize(decoded);
        // Taken while the vector is alive, so its own storage, including any spare capacity, is
        // shared out over the tasks along with their strings and labels.
        heap = double(after - before) / double(decoded.size());
    }
    state.counters["heap_per_task"] = heap;
    // The divisor has to stay equal to the number of tasks generated above.
    state.counters["json_per_task"] = double(bytes.size()) / 2000;
}
BENCHMARK(BM_NotesTodoistTaskHeap)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace tessary::notesbench

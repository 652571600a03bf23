// The assistant's inbox and a schedule's run history as they grow: a page of 50 threads merged into
// 100 and into 10,000 (the two should cost about the same), a page of runs appended to 100 and to
// 10,000, and the heap each loaded thread holds.
#include "TessaryCore/mailbox/AssistantEmailInboxStore.h"
#include "TessaryCore/scheduled/ScheduledHistoryStore.h"

#include "bench/BenchHeap.h"
#include "bench/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

// A namespace of its own: the benchmarks are built in one unit with the others.
namespace mailboxbench {

using namespace tessary;

const QString token = QStringLiteral("bench-token");

std::optional<QString> session()
{
    return token;
}

// Only the id and the subject depend on n, so threads differ little in size. QStringLiteral texts
// lie in static memory and add no heap when copied, which leaves the two arg() results and the
// vector of senders as what these fields allocate.
AssistantEmailThread made(qint64 n)
{
    AssistantEmailThread t;
    t.thread_id = QStringLiteral("thread-%1").arg(n);
    t.subject = QStringLiteral("Quarterly report, part %1").arg(n);
    t.senders = std::vector<QString>{QStringLiteral("Ana Lima <ana@example.com>")};
    t.preview = QStringLiteral("Here are the files for Thursday: the report, the chart and my notes.");
    t.timestamp = QStringLiteral("2026-01-01T10:00:00Z");
    t.message_count = 2;
    return t;
}

// Answers at once: the first page holds `first` threads, each later page 50 new ones.
class ReadyMailbox : public AssistantEmailClient {
public:
    int first = 100;
    qint64 issued = 0;

    QCoro::Task<ServiceConnection> mailboxConnection(QString) override
    {
        ServiceConnection c = ServiceConnection::withStatus(QStringLiteral("connected"));
        c.account = QStringLiteral("quibb@agentmail.example");
        co_return c;
    }
    QCoro::Task<AssistantEmailPage> emailThreads(std::optional<QString> pageToken, QString) override
    {
        AssistantEmailPage page;
        // The token's text is not read: having one means a later page, having none starts the
        // numbering again. With first at 100, the opening page is thread-0 to thread-99 with token
        // page-100, the next thread-100 to thread-149 with page-150. Every page sets a token, so
        // the list has no end.
        const int count = pageToken ? 50 : first;
        if (!pageToken)
            issued = 0;
        for (int i = 0; i < count; ++i)
            page.threads.push_back(made(issued++));
        page.next_page_token = QStringLiteral("page-%1").arg(issued);
        co_return page;
    }
    QCoro::Task<std::vector<NativeContactIdentityResult>> contactIdentities(std::vector<NativeContactIdentityQuery>,
                                                                            QString, CancellationToken) override
    {
        co_return std::vector<NativeContactIdentityResult>{};
    }
    QCoro::Task<AssistantEmailThread> emailThread(QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<QByteArray> emailAttachmentThumbnail(QString, QString, QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<QByteArray> downloadEmailAttachment(QString, QString, QString, CancellationToken) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<AssistantUsername> assistantUsername(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<AssistantUsername> saveAssistantUsername(QString, QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<> enableMailbox(QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<> deleteMailboxInbox(QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<> disableMailbox(QString) override { throw std::logic_error("unused"); }
};

struct Inbox {
    // On the heap, so the reference the store is built with stays good when an Inbox is moved. The
    // client comes first in the struct and is therefore destroyed after the store.
    std::unique_ptr<ReadyMailbox> client = std::make_unique<ReadyMailbox>();
    std::unique_ptr<AssistantEmailInboxStore> model;
};

Inbox inbox(int size)
{
    Inbox made;
    // Has to be set before the store asks for its first page, which would otherwise hold the
    // default 100 threads.
    made.client->first = size;
    made.model = std::make_unique<AssistantEmailInboxStore>(*made.client, &session);
    made.model->appear();
    return made;
}

void BM_InboxPageMerge(benchmark::State& state)
{
    tessary::bench::ratioOf(
        state, 100, 10000, inbox, [](Inbox& i) { i.model->load(true); }, [](Inbox& i) { i.model->load(false); });
}
BENCHMARK(BM_InboxPageMerge)->Unit(benchmark::kMicrosecond);

void BM_InboxHeapPerThread(benchmark::State& state)
{
    double heap = 0;
    for (auto _ : state) {
        // Read before the inbox exists and again while it is still alive. The inbox is freed at
        // the end of the pass, so the next pass starts without it.
        const std::size_t before = tessary::bench::heapInUse();
        Inbox loaded = inbox(10000);
        const std::size_t after = tessary::bench::heapInUse();
        benchmark::DoNotOptimize(loaded);
        // Overwritten on each pass, so the counter shows the last of the three.
        heap = double(after - before) / 10000;
    }
    state.counters["heap_per_thread"] = heap;
}
BENCHMARK(BM_InboxHeapPerThread)->Iterations(3)->Unit(benchmark::kMillisecond);

// Runs page by page: every page 50 new runs and a cursor to the next.
class ReadyRuns : public ScheduledClient {
public:
    // Numbers the runs and, since the cursor passed in is ignored, alone decides what the next
    // page holds. Starting a history over therefore takes a new client, as History::reset() makes.
    qint64 issued = 0;

    QCoro::Task<NativeScheduledRuns> scheduledRuns(QString, std::optional<QString>, QString) override
    {
        NativeScheduledRuns page;
        // Each run lies 60 below the one before it: run-0 has 1767258000, and run-50, the first of
        // the second page, 1767255000.
        for (int i = 0; i < 50; ++i, ++issued)
            page.items.push_back(NativeScheduledRun{QStringLiteral("run-%1").arg(issued),
                                                    1767258000.0 - double(issued) * 60, QStringLiteral("completed")});
        page.next_cursor = QStringLiteral("c%1").arg(issued);
        co_return page;
    }
    QCoro::Task<std::vector<NativeSchedule>> scheduledTasks(bool, QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<NativeSchedule> scheduledTask(QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<NativeSchedule> updateScheduledTask(QString, QString, QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<> deleteScheduledTask(QString, QString) override { throw std::logic_error("unused"); }
};

struct History {
    int size = 0;
    std::unique_ptr<ReadyRuns> client;
    std::unique_ptr<ScheduledHistoryStore> model;

    // `size` runs loaded, page by page.
    void reset()
    {
        client = std::make_unique<ReadyRuns>();
        model = std::make_unique<ScheduledHistoryStore>(*client, QStringLiteral("s1"), QStringLiteral("Europe/Berlin"),
                                                        &session);
        // At 50 runs a page, 100 runs take two loads and 10,000 take 200. The loop relies on each
        // load having added its page by the time it returns, which the client allows by answering
        // without suspending.
        while (int(model->items().size()) < size)
            model->load();
    }
};

History history(int size)
{
    History made;
    made.size = size;
    made.reset();
    return made;
}

void BM_RunHistoryAppend(benchmark::State& state)
{
    tessary::bench::ratioOf(
        state, 100, 10000, history, [](History& h) { h.model->load(); }, [](History& h) { h.reset(); });
}
// The undo reloads both histories after every step, 2 pages for the small one and 200 for the
// large, so 200 iterations come to 40,400 untimed page loads.
BENCHMARK(BM_RunHistoryAppend)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace mailboxbench

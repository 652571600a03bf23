// An SMS conversation as it grows: a page of 50 older messages put in front of 100 and of 10,000
// (the two should cost about the same), the same with the conversation's painted list shown, and
// the heap each loaded message holds.
#include "Tessary/features/sms/ui/SmsRows.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "TessaryCore/messaging/SmsThreadStore.h"
#include "TessaryCore/net/SMSClient.h"

#include "bench/BenchApplication.h"
#include "bench/BenchHeap.h"
#include "bench/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

// A namespace of its own: the benchmarks are built in one unit with the others.
namespace smsbench {

using namespace tessary;

std::optional<QString> session()
{
    return QStringLiteral("bench-token");
}

// The number is padded to eight digits, so the ids sort as text in the order of their numbers:
// 499999 gives msg-00499999, ahead of msg-01000000. Multiples of three are outbound, the rest
// inbound.
AssistantSMSMessage made(qint64 n)
{
    return AssistantSMSMessage{QStringLiteral("msg-%1").arg(n, 8, 10, QChar(u'0')),
                               QStringLiteral("+14155550101"),
                               n % 3 ? QStringLiteral("inbound") : QStringLiteral("outbound"),
                               QStringLiteral("See you at the harbour at six, I'll bring the tickets."),
                               {},
                               QStringLiteral("delivered"),
                               false,
                               QStringLiteral("2026-03-04T15:07:00Z")};
}

// Answers at once: the newest page holds `first` messages, each older page 50 not seen before.
class ReadyThread : public SMSClient {
public:
    int first = 100;
    // Counts down from 0 across the older pages and is the only place the position in the history
    // is kept; the cursor's text is not parsed.
    qint64 older = 0;

    QCoro::Task<NativeSMSThreadPage> smsThreads(QString, std::optional<QString>, QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<NativeSMSMessagePage> smsMessages(QString, std::optional<QString> cursor, QString) override
    {
        NativeSMSMessagePage page;
        if (!cursor) {
            // A request for the newest page starts the history over, so the older pages after a
            // reload carry the same ids again.
            older = 0;
            for (int i = 0; i < first; ++i)
                page.messages.push_back(made(1000000 + i));
        } else {
            // The first older page runs from 499999 down to 499950 and the next starts at 499949,
            // well below the newest page's ids, which start at 1000000.
            for (int i = 0; i < 50; ++i)
                page.messages.push_back(made(--older + 500000));
        }
        page.next_cursor = QStringLiteral("older-%1").arg(older);
        co_return page;
    }
    QCoro::Task<> markRead(QString, QString) override { co_return; }
};

// Each member is built on ones above it, and members are destroyed from the last up, so the list
// goes before its rows and the store before its client. The client sits on the heap, so the
// reference given to the store still holds when a Conversation is moved.
struct Conversation {
    std::unique_ptr<ReadyThread> client = std::make_unique<ReadyThread>();
    std::unique_ptr<SmsThreadStore> model;
    std::unique_ptr<SmsMessageRows> rows;
    std::unique_ptr<PaintedListView> list;
};

Conversation conversation(int size, bool shown)
{
    Conversation c;
    c.client->first = size;
    c.model = std::make_unique<SmsThreadStore>(*c.client, QStringLiteral("+14155550101"), &session);
    if (shown) {
        tessary::bench::application();
        c.rows = std::make_unique<SmsMessageRows>(
            *c.model, [] { return QStringLiteral("Quibb"); }, DeviceCalendar{});
        c.list = std::make_unique<PaintedListView>();
        c.list->setHeightsFollowWidth(true);
        c.list->setItemDelegate(smsMessagePainter(c.list.get()));
        c.list->setModel(c.rows.get());
        c.list->resize(800, 600);
        c.list->show();
    }
    // Loaded last, with the rows and the list already in place, so a shown conversation takes its
    // first page with the view attached.
    c.model->load(false);
    return c;
}

void BM_SmsOlderPagePrepend(benchmark::State& state)
{
    tessary::bench::ratioOf(
        state, 100, 10000, [](int size) { return conversation(size, false); },
        [](Conversation& c) { c.model->loadOlder(); }, [](Conversation& c) { c.model->load(false); });
}
BENCHMARK(BM_SmsOlderPagePrepend)->Unit(benchmark::kMicrosecond);

void BM_SmsOlderPagePrependShown(benchmark::State& state)
{
    tessary::bench::ratioOf(
        state, 100, 10000, [](int size) { return conversation(size, true); },
        [](Conversation& c) { c.model->loadOlder(); }, [](Conversation& c) { c.model->load(false); });
}
BENCHMARK(BM_SmsOlderPagePrependShown)->Iterations(20)->Unit(benchmark::kMicrosecond);

void BM_SmsHeapPerMessage(benchmark::State& state)
{
    double heap = 0;
    for (auto _ : state) {
        const std::size_t before = tessary::bench::heapInUse();
        Conversation loaded = conversation(10000, false);
        // Read while `loaded` is still alive; it is destroyed only at the end of the iteration.
        // The fixed cost of the store and the client is spread over the messages too: a growth of
        // 5,000,000 bytes reads as 500 each.
        const std::size_t after = tessary::bench::heapInUse();
        benchmark::DoNotOptimize(loaded);
        heap = double(after - before) / 10000;
    }
    state.counters["heap_per_message"] = heap;
}
BENCHMARK(BM_SmsHeapPerMessage)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace smsbench

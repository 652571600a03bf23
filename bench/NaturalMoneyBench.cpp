// Natural's activity as it grows: a page of 50 merged into 100 and into 10,000 loaded entries
// (the store and the screen's list following it), the balance summary over 1,000 and 10,000
// accounts, and the heap an activity entry holds.
#include "Tessary/features/money/NativeNaturalScreen.h"
#include "TessaryCore/money/NativeMoneySnapshot.h"
#include "TessaryCore/money/NativeNaturalStore.h"
#include "bench/BenchHeap.h"
#include "bench/BenchRatio.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tessary;
using tessary::bench::heapInUse;

// Measures how the activity store, its filtered row list and the balance summary behave as data
// grows, and how much heap a decoded entry keeps. Generated entries are placed in a client whose
// coroutines finish without suspending, so a store call is complete when it returns. Loading
// without a cursor gives the first page, and loading more gives the next 50 entries; each merge is
// followed by a reload that brings the store back to its starting size. The heap benchmark
// bypasses the store and decodes one page of 10,000 entries.
NativeNaturalTransaction activityEntry(int i)
{
    // The fields are filled by position, so the order has to follow the struct. The differing
    // moduli mix the cases: entry 3 is txn_100003 with amount 150 + 23757 = 23907, pending,
    // outbound and without a note. Amounts lie between 150 and 48149, and ids are distinct because
    // i is added to a fixed base.
    return NativeNaturalTransaction{QStringLiteral("txn_%1").arg(100000 + i),
                                    150 + (i * 7919) % 48000,
                                    QStringLiteral("USD"),
                                    i % 5 == 3 ? QStringLiteral("PENDING_CLAIM") : QStringLiteral("COMPLETED"),
                                    QStringLiteral("2026-03-01T12:00:00Z"),
                                    QStringLiteral("CARD_PAYMENT"),
                                    i % 3 == 1 ? QStringLiteral("INBOUND") : QStringLiteral("OUTBOUND"),
                                    i % 4 == 3 ? std::nullopt
                                               : std::optional(QStringLiteral("Lunch at the Ferry Building"))};
}

// Answers at once with the pages it holds.
struct ReadyNatural : NaturalClient {
    NativeNaturalTransactionPage first;
    NativeNaturalTransactionPage next;

    QCoro::Task<ServiceConnection> naturalConnection(QString) override
    {
        co_return ServiceConnection::withStatus(QStringLiteral("connected"));
    }
    QCoro::Task<NativeNaturalWalletPage> naturalWallets(QString) override { co_return NativeNaturalWalletPage{}; }
    QCoro::Task<NativeNaturalTransactionPage> naturalTransactions(std::optional<QString> cursor, QString) override
    {
        // A copy: QCoro 0.8 moves from an lvalue that is co_returned, so the page would be gone next time.
        NativeNaturalTransactionPage page = cursor ? next : first;
        co_return page;
    }
    QCoro::Task<NaturalMoneyProposal> proposeNaturalMoney(NaturalMoneyDraft, QString) override { co_return {}; }
    QCoro::Task<NaturalMoneyProposal> confirmNaturalMoney(QString, QString) override { co_return {}; }
    QCoro::Task<NaturalMoneyProposal> naturalMoneyProposal(QString, QString) override { co_return {}; }
};

void naturalSettle(QCoro::Task<> task)
{
    // No event loop runs here, so a task that is still suspended would never finish, and the
    // timing would cover just part of the work.
    if (!task.isReady())
        std::abort();
}

// `size` entries loaded, filtered for the screen, and a further page of 50 new ones waiting.
struct LoadedActivity {
    // The order matters twice: the store's initialiser uses the client and the list's uses the
    // store, and destruction runs the other way round.
    std::unique_ptr<ReadyNatural> client = std::make_unique<ReadyNatural>();
    std::unique_ptr<NativeNaturalStore> store = std::make_unique<NativeNaturalStore>(*client);
    std::unique_ptr<NaturalActivityRows> list = std::make_unique<NaturalActivityRows>(*store);

    explicit LoadedActivity(int size)
    {
        // The two pages hold adjoining ranges without overlap. For size 100 the first has entries
        // 0 to 99 and the next 100 to 149, so a merge has 50 new ids to add.
        for (int i = 0; i < size; ++i)
            client->first.transactions.push_back(activityEntry(i));
        client->first.hasMore = true;
        client->first.nextCursor = QStringLiteral("c1");
        for (int i = size; i < size + 50; ++i)
            client->next.transactions.push_back(activityEntry(i));
        client->next.hasMore = true;
        client->next.nextCursor = QStringLiteral("c2");
        // Set before the first load, so the list already filters when the entries arrive.
        list->setSearch(QString(), QStringLiteral("pending"));
        reload();
        // The page must really merge, or the figure measures nothing.
        naturalSettle(store->loadMore(QStringLiteral("t")));
        if (store->transactions().size() != size_t(size + 50))
            std::abort();
        // The benchmark depends on a reload dropping the merged page again, so that is checked
        // here once: 150 entries must go back to 100.
        reload();
        if (store->transactions().size() != size_t(size))
            std::abort();
    }
    void reload() { naturalSettle(store->load(QStringLiteral("t"), false)); }
};

void BM_NaturalMergeNextPage(benchmark::State& state)
{
    // The last function reloads after a merge. Without it the next run would be offered 50 ids the
    // store already has, and would no longer measure adding new entries.
    bench::ratioOf(
        state, 100, 10000, [](int size) { return std::make_unique<LoadedActivity>(size); },
        [](auto& loaded) { naturalSettle(loaded->store->loadMore(QStringLiteral("t"))); },
        [](auto& loaded) { loaded->reload(); });
}
BENCHMARK(BM_NaturalMergeNextPage)->Iterations(200)->Unit(benchmark::kMicrosecond);

std::vector<NativeMoneyAccount> moneyAccounts(int count)
{
    std::vector<NativeMoneyAccount> accounts;
    accounts.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        NativeMoneyAccount a;
        a.id = QStringLiteral("acc_%1").arg(i);
        a.name = QStringLiteral("Account %1").arg(i);
        // Kinds alternate, credit for even and cash for odd indexes, so the summary meets both in
        // equal shares.
        a.kind = i % 2 ? QStringLiteral("cash") : QStringLiteral("credit");
        a.amount = 100000 + i;
        a.current_amount = 90000 + i;
        accounts.push_back(std::move(a));
    }
    return accounts;
}

// Linear in the accounts: the time per account stays the same from 1,000 to 10,000.
void BM_BalanceSummary(benchmark::State& state)
{
    bench::ratioOf(
        state, 1000, 10000,
        [](int size) {
            NativeMoneySnapshot s;
            s.accounts = moneyAccounts(size);
            return s;
        },
        [](auto& snapshot) { benchmark::DoNotOptimize(snapshot.balanceSummary()); });
    // Ten times the accounts at the same cost each gives a ratio of 10, shown here as 1.0. The
    // value is read from the counters, so this has to follow ratioOf.
    state.counters["per_account_ratio"] = state.counters["ratio"] / 10.0;
}
BENCHMARK(BM_BalanceSummary)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_NaturalActivityHeap(benchmark::State& state)
{
    QJsonArray rows;
    // Each entry is encoded by the codec and parsed back into an object, so the page uses the very
    // keys the decoder expects.
    for (int i = 0; i < 10000; ++i)
        rows.append(QJsonDocument::fromJson(json::encodeBytes(activityEntry(i))).object());
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{"transactions", rows}, {"hasMore", false}}).toJson(QJsonDocument::Compact);
    double heap = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto decoded = json::decode<NativeNaturalTransactionPage>(bytes);
        const std::size_t after = heapInUse();
        benchmark::DoNotOptimize(decoded);
        // decoded is still alive at the second reading, so this is the heap the page keeps,
        // divided over its entries. The JSON size below gives a figure to set beside it.
        heap = double(after - before) / double(decoded.transactions.size());
    }
    state.counters["heap_per_entry"] = heap;
    state.counters["json_per_entry"] = double(bytes.size()) / 10000;
}
BENCHMARK(BM_NaturalActivityHeap)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

// The Link money screen as a month grows: a search keystroke filtering and grouping 1,000 and
// 10,000 transactions (the screen's list following), the chart's running totals over a month of
// 1,000 and 10,000, and the heap a decoded transaction holds.
#include "Tessary/features/money/ui/NativeMoneyView.h"
#include "TessaryCore/money/LinkMoneyStore.h"
#include "bench/BenchHeap.h"
#include "bench/BenchRatio.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tessary;
using tessary::bench::heapInUse;

// Builds a synthetic month of transactions and measures three things on it: refiltering the list
// after a search change, computing the daily series, and the heap kept by a decoded snapshot. For
// the search, the month goes into a client that answers without suspending, the store loads it
// from there, and the row list reads the store. The two timing benchmarks compare 1,000 with
// 10,000 transactions through ratioOf, while the heap benchmark decodes one encoded month of
// 10,000.
const char* const benchNames[] = {"Corner Grocer", "Blue Bottle Cafe", "Transit Card", "City Power", "Book Nook"};
// Read with the same index as benchNames, so both arrays need five entries in matching order.
const char* const benchCategories[] = {"food_and_drink", "food_and_drink", "transportation", "transfer_out",
                                       "general_merchandise"};

NativeMoneySnapshot monthOf(int size)
{
    NativeMoneySnapshot s;
    s.connected = true;
    s.currency = QStringLiteral("USD");
    s.origin = QStringLiteral("link");
    s.period = {QStringLiteral("March 2026"), QStringLiteral("2026-03-31"), 31, 31};
    s.accounts.push_back(NativeMoneyAccount{
        QStringLiteral("a1"), QStringLiteral("Checking"), {}, {}, QStringLiteral("cash"), 100000, {}, {}});
    s.transactions.reserve(size_t(size));
    for (int i = 0; i < size; ++i) {
        NativeMoneyTransaction t;
        t.id = QStringLiteral("t%1").arg(i);
        t.name = QLatin1StringView(benchNames[i % 5]).toString();
        t.category = QLatin1StringView(benchCategories[i % 5]).toString();
        // Every seventh entry is a positive 2500; the others run from -100 down to -999. Entry 8,
        // for example, gets -108.
        t.amount = i % 7 == 0 ? 2500 : -(100 + i % 900);
        // Days run from the newest to the oldest and stay within 1 to 31. With size 1000, entry 0
        // falls on the 31st and entry 999 on 31 - 30 = the 1st.
        t.date = QString::asprintf("2026-03-%02d", 31 - (i * 31 / size));
        t.account_id = QStringLiteral("a1");
        s.transactions.push_back(std::move(t));
    }
    return s;
}

// Answers at once with the month it holds.
struct ReadyLink : LinkClient {
    NativeMoneySnapshot month;
    QCoro::Task<NativeMoneySnapshot> fetchSnapshot(QString, QString, QString, QString, CancellationToken) override
    {
        // The local copy is what gets returned, so the held month stays whole for another fetch.
        NativeMoneySnapshot copy = month;
        co_return copy;
    }
    QCoro::Task<NativeWalletConnection> linkConnection(QString, CancellationToken) override { co_return {}; }
    QCoro::Task<NativeWalletPage> linkPurchases(QString, CancellationToken) override { co_return {}; }
    QCoro::Task<NativeWalletMethodsPage> linkPaymentMethods(QString, CancellationToken) override { co_return {}; }
    QCoro::Task<NativeWalletPurchase> linkPurchase(QString, QString, CancellationToken) override { co_return {}; }
    QCoro::Task<NativeLinkBalance> linkBalance(QString, CancellationToken) override { co_return {}; }
    QCoro::Task<NativeLinkBalanceSetupResult> setupLinkBalance(NativeLinkBalanceSetup, QString) override
    {
        co_return {};
    }
};

struct LoadedMonth {
    // Declared first and so destroyed last, after the list and the store that were built on it.
    std::unique_ptr<ReadyLink> client = std::make_unique<ReadyLink>();
    std::unique_ptr<LinkMoneyStore> store;
    std::unique_ptr<MoneyTransactionRows> list;
    int keystroke = 0;

    explicit LoadedMonth(int size)
    {
        // The month has to be in place before the store is activated, because the fetch is
        // answered on the spot.
        client->month = monthOf(size);
        store = std::make_unique<LinkMoneyStore>(*client, [] { return QStringLiteral("UTC"); });
        list = std::make_unique<MoneyTransactionRows>(*store);
        store->setToken(QStringLiteral("t"));
        store->setActive(true);
        // Nothing waits for the load, so it must be complete here; a partly loaded store would
        // give meaningless timings.
        if (!store->periodMatches() || store->data()->transactions.size() != size_t(size))
            std::abort();
    }
    // One key typed or taken back: the search changes and the list is filtered and grouped again.
    void type()
    {
        // Odd calls search "bo" and even calls "b", so the query differs from the previous one on
        // every call and no run repeats an unchanged search.
        store->setQuery(++keystroke % 2 ? QStringLiteral("bo") : QStringLiteral("b"));
        list->rebuild();
        if (list->rowCount() == 0)
            std::abort();
    }
};

void BM_LinkSearchKeystroke(benchmark::State& state)
{
    bench::ratioOf(
        state, 1000, 10000, [](int size) { return std::make_unique<LoadedMonth>(size); },
        [](auto& loaded) { loaded->type(); }, [](auto&) {});
}
BENCHMARK(BM_LinkSearchKeystroke)->Iterations(100)->Unit(benchmark::kMicrosecond);

// Linear in the month's transactions.
void BM_LinkChartSeries(benchmark::State& state)
{
    bench::ratioOf(
        state, 1000, 10000, [](int size) { return monthOf(size); },
        [](auto& month) { benchmark::DoNotOptimize(month.nonTransferDaily()); }, [](auto&) {});
    // The larger month has ten times the entries, so a ratio of 10 becomes 1.0, meaning equal cost
    // per transaction. ratioOf has to run first to fill in "ratio".
    state.counters["per_transaction_ratio"] = state.counters["ratio"] / 10.0;
}
BENCHMARK(BM_LinkChartSeries)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_LinkTransactionHeap(benchmark::State& state)
{
    const QByteArray bytes = json::encodeBytes(monthOf(10000));
    double heap = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto decoded = json::decode<NativeMoneySnapshot>(bytes);
        const std::size_t after = heapInUse();
        benchmark::DoNotOptimize(decoded);
        // The second reading is taken while decoded is still alive, so the difference is what the
        // snapshot keeps, not what decoding used in passing. The single account is included in the
        // share. Each iteration overwrites the figure, and the last one is reported.
        heap = double(after - before) / double(decoded.transactions.size());
    }
    state.counters["heap_per_transaction"] = heap;
    state.counters["json_per_transaction"] = double(bytes.size()) / 10000;
}
BENCHMARK(BM_LinkTransactionHeap)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

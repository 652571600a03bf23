// The calls history at 10,000 entries: one entry changing on a refresh, a page more, and the
// ordering and day grouping every change starts from; and one live call line arriving on a call
// with 10,000 lines already shown, which should cost the same as on a short call.
#include "TessaryCore/calls/CallsRows.h"
#include "TessaryCore/calls/ConversationCallStore.h"
#include "TessaryCore/calls/CallsStore.h"

#include "bench/BenchRatio.h"

#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace tessary {
namespace {

const QDateTime kNow(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());

// Answers every page at once from what the benchmark put in.
class InstantHistory : public CallHistoryClient {
public:
    SavedPhoneCallPage page;
    NativeVoiceSummaryPage voices;

    // Copies: a member handed to co_return would be moved out.
    QCoro::Task<SavedPhoneCallPage> phoneCalls(QString, QString, int) override
    {
        SavedPhoneCallPage copy = page;
        co_return copy;
    }
    QCoro::Task<NativeVoiceSummaryPage> voiceSummaries(QString, std::optional<QString>) override
    {
        NativeVoiceSummaryPage copy = voices;
        co_return copy;
    }
    QCoro::Task<std::vector<NativeContactIdentityResult>> contactIdentities(std::vector<NativeContactIdentityQuery>,
                                                                            QString, CancellationToken) override
    {
        co_return {};
    }
    QCoro::Task<NativeVoiceDetail> voiceDetail(QString, QString) override { co_return {}; }
    QCoro::Task<QByteArray> sharedFile(ConversationFile, QString) override { co_return {}; }
};

SavedPhoneCall call(int i)
{
    SavedPhoneCall c;
    c.callID = QStringLiteral("call-%1").arg(i);
    c.status = QStringLiteral("completed");
    c.createdAt = kNow.addSecs(-600 * i);
    c.completedAt = c.createdAt.addSecs(90);
    c.durationSeconds = 90;
    c.direction = QStringLiteral("outbound");
    c.toNumber = QStringLiteral("+1415555%1").arg(i % 10000, 4, 10, QChar(u'0'));
    return c;
}

struct History {
    explicit History(int size)
    {
        for (int i = 0; i < size; ++i)
            client->page.calls.push_back(call(i));
        store.setToken(QStringLiteral("tok"));
        store.load(false);
        model.refresh(store, kNow, QTimeZone::utc());
    }
    std::shared_ptr<InstantHistory> client = std::make_shared<InstantHistory>();
    CallsStore store{client};
    CallsRows model;
    bool busy = false;
};

void BM_CallsHistoryOrderAndGroup(benchmark::State& state)
{
    std::vector<SavedPhoneCall> calls;
    for (int i = 0; i < state.range(0); ++i)
        calls.push_back(call(i));
    for (auto _ : state) {
        // The list model hands its rows over to the grouping, as here.
        auto rows = NativeCallRow::ordered(calls, {}, QString(), QStringLiteral("Quibb"));
        benchmark::DoNotOptimize(NativeCallDay::grouped(std::move(rows), kNow, QTimeZone::utc()));
    }
}
BENCHMARK(BM_CallsHistoryOrderAndGroup)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// A refresh in which one call's status changed: the list changes that one item.
void refreshOneChange(History& history)
{
    history.busy = !history.busy;
    history.client->page.calls[5].status = history.busy ? QStringLiteral("busy") : QStringLiteral("completed");
    history.store.load(false);
    history.model.refresh(history.store, kNow, QTimeZone::utc());
}

void BM_CallsHistoryRefreshOneChange(benchmark::State& state)
{
    History history(int(state.range(0)));
    int changed = 0;
    QObject::connect(&history.model, &QAbstractItemModel::dataChanged, [&changed] { ++changed; });
    for (auto _ : state)
        refreshOneChange(history);
    state.counters["itemsChanged"] = benchmark::Counter(changed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CallsHistoryRefreshOneChange)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same at 10,000 calls over at 100.
void BM_CallsHistoryOneChangeFlat(benchmark::State& state)
{
    bench::ratioOf(
        state, 100, 10000, [](int size) { return std::make_unique<History>(size); },
        [](std::unique_ptr<History>& history) { refreshOneChange(*history); });
}
BENCHMARK(BM_CallsHistoryOneChangeFlat)->Unit(benchmark::kMillisecond);

// The list applying that one change once the store has taken the page: comparing an answered page
// is linear in the page, applying what changed must not be linear in the list.
void BM_CallsHistoryApplyOneChangeFlat(benchmark::State& state)
{
    const auto nextChange = [](std::unique_ptr<History>& history) {
        history->busy = !history->busy;
        history->client->page.calls[5].status = history->busy ? QStringLiteral("busy") : QStringLiteral("completed");
        history->store.load(false);
    };
    bench::ratioOf(
        state, 100, 10000,
        [&nextChange](int size) {
            auto history = std::make_unique<History>(size);
            nextChange(history);
            return history;
        },
        [](std::unique_ptr<History>& history) { history->model.refresh(history->store, kNow, QTimeZone::utc()); },
        nextChange);
}
BENCHMARK(BM_CallsHistoryApplyOneChangeFlat)->Unit(benchmark::kMicrosecond);

// Ordering and grouping phone calls with live conversations among them, at 100,000 entries over 10,000:
// linear makes it 10.
void BM_CallsHistoryOrderLinear(benchmark::State& state)
{
    struct Lists {
        std::vector<SavedPhoneCall> calls;
        std::vector<NativeVoiceSummary> voices;
    };
    bench::ratioOf(
        state, 10000, 100000,
        [](int size) {
            auto lists = std::make_unique<Lists>();
            for (int i = 0; i < size; ++i) {
                if (i % 10 == 3) {
                    NativeVoiceSummary voice;
                    voice.id = QStringLiteral("v%1").arg(i);
                    voice.started_at = kNow.addSecs(-600 * i).toString(Qt::ISODate);
                    voice.ended_at = voice.started_at;
                    lists->voices.push_back(std::move(voice));
                } else {
                    lists->calls.push_back(call(i));
                }
            }
            return lists;
        },
        [](std::unique_ptr<Lists>& lists) {
            auto rows = NativeCallRow::ordered(lists->calls, lists->voices, QString(), QStringLiteral("Quibb"));
            benchmark::DoNotOptimize(NativeCallDay::grouped(std::move(rows), kNow, QTimeZone::utc()));
        });
}
BENCHMARK(BM_CallsHistoryOrderLinear)->Unit(benchmark::kMillisecond)->Iterations(3);

// The list model alone taking 50 more rows at the end.
void BM_CallsListModelPageMore(benchmark::State& state)
{
    History history(int(state.range(0)));
    const auto before = history.model.itemsFor(history.store, kNow, QTimeZone::utc());
    auto after = before;
    for (int i = 0; i < 50; ++i) {
        CallsRows::Item item;
        item.key = QStringLiteral("row:more-%1").arg(i);
        after.push_back(item);
    }
    for (auto _ : state) {
        history.model.apply(after);
        state.PauseTiming();
        history.model.apply(before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CallsListModelPageMore)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// Answers the detail at once; the benchmark then feeds the store stream events directly.
class LoadedCall : public PhoneCallClient {
public:
    PhoneCallDetail call;
    QCoro::Task<PhoneCallDetail> detail(QString, QString, CancellationToken) override
    {
        PhoneCallDetail copy = call;
        co_return copy;
    }
    QCoro::Task<std::unique_ptr<PhoneCallEventStream>> events(QString, QString, CancellationToken) override
    {
        throw std::logic_error("unused");
    }
};

void BM_CallTranscriptLineArrives(benchmark::State& state)
{
    auto client = std::make_shared<LoadedCall>();
    client->call.callID = QStringLiteral("c1");
    client->call.status = QStringLiteral("completed"); // nothing to follow: the run ends after loading
    for (int i = 0; i < state.range(0); ++i)
        client->call.transcript.push_back(PhoneCallTurn{QStringLiteral("agent"), QStringLiteral("line %1").arg(i)});
    ConversationCallStore store(client);
    store.run(QStringLiteral("c1"), QStringLiteral("tok"));
    int n = 0;
    for (auto _ : state)
        store.apply(PhoneCallEvent{QStringLiteral("turn"),
                                   QStringLiteral(R"({"role":"user","content":"new %1"})").arg(++n).toUtf8()});
    state.counters["lines"] = double(store.call()->transcript.size());
}
BENCHMARK(BM_CallTranscriptLineArrives)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tessary

// The conversation store at chat sizes from 100 to 100,000 messages: one streamed text delta,
// and the newest page applied over the timeline. Both should cost about the same at any size
// (the delta) or grow with the timeline, not its square (the page).
#include "TessaryCore/conversation/ConversationTimeline.h"
#include "TessaryCore/conversation/store/ConversationStore.h"

#include <benchmark/benchmark.h>

namespace tessary {

// The store's private entry points, reached the way its tests reach them.
class ConversationStoreTestAccess {
public:
    explicit ConversationStoreTestAccess(ConversationStore& store) : store_(store) { }
    void receive(const ConversationEvent& event) { store_.receive(event); }
    void applyNewestPage(const ConversationPage& page)
    {
        store_.applyNewestPage(page, false, false, QStringLiteral("tok"));
    }

private:
    ConversationStore& store_;
};

namespace {

// Never asked for anything: the benchmarks feed the store directly.
class IdleClient : public ConversationClient {
public:
    QCoro::Task<ConversationSession> conversationSession(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<ConversationPage> conversationPage(QString, std::optional<QString>) override
    {
        throw std::logic_error("unused");
    }
    QCoro::AsyncGenerator<ConversationEvent> conversationEvents(QString, CancellationToken) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<ConversationReceipt> submitTurn(QString, QUuid, QString,
                                                std::vector<ConversationPreparedImage>) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<ConversationReceipt> cancelTurn(QString, QUuid) override { throw std::logic_error("unused"); }
};

ConversationMessage message(int i, const QString& status, const QString& text)
{
    ConversationMessage m;
    m.id = QStringLiteral("msg_%1").arg(i);
    m.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
    m.status = status;
    m.turnID = QStringLiteral("turn_%1").arg(i / 2);
    m.createdAt = QStringLiteral("2026-12-16T20:44:38.125Z");
    m.content = {ConversationContent{QStringLiteral("output_text"), text, std::nullopt}};
    if (i % 2)
        m.phase = QStringLiteral("final_answer");
    return m;
}

QString sentence(int i)
{
    return QStringLiteral("Here is the answer to question %1, with a few sentences of text so that the message "
                          "has a realistic length.")
        .arg(i);
}

// A page holding messages [first, end) newest first.
ConversationPage page(int first, int end, const QString& newestText)
{
    ConversationPage p;
    p.session = ConversationSession{QStringLiteral("s1"), QStringLiteral("in_progress")};
    for (int i = end - 1; i >= first; --i)
        p.data.push_back(message(i, QStringLiteral("completed"), i == end - 1 ? newestText : sentence(i)));
    return p;
}

struct Chat {
    explicit Chat(int messages) : store(std::make_shared<IdleClient>(), [](const QString&) {}), access(store)
    {
        access.applyNewestPage(page(0, messages, sentence(messages - 1)));
    }
    ConversationStore store;
    ConversationStoreTestAccess access;
};

// One text delta of the reply being streamed at the end of the chat; it carries the whole text so far.
void BM_StoreTextDelta(benchmark::State& state)
{
    const int size = int(state.range(0));
    Chat chat(size);
    std::vector<ConversationEvent> deltas;
    QString text;
    for (int i = 0; i < 64; ++i) {
        text += QStringLiteral("word%1 ").arg(i);
        ConversationEvent event;
        event.type = QStringLiteral("text_delta");
        event.outputIndex = 1;
        event.message = message(size + 1, QStringLiteral("in_progress"), text);
        deltas.push_back(std::move(event));
    }
    // The first delta adds the reply (and may grow the list's storage once); the rest replace it.
    chat.access.receive(deltas.back());
    std::size_t next = 0;
    for (auto _ : state) {
        chat.access.receive(deltas[next]);
        next = (next + 1) % deltas.size();
    }
    benchmark::DoNotOptimize(chat.store.messages().size());
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_StoreTextDelta)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

// The newest page of 50 messages, as a reconnect or an ended turn loads it, over a chat of this size;
// its newest message changes each time so that every application has something to present.
void BM_StoreNewestPage(benchmark::State& state)
{
    const int size = int(state.range(0));
    Chat chat(size);
    const ConversationPage pages[] = {page(size - 50, size, QStringLiteral("first")),
                                      page(size - 50, size, QStringLiteral("second"))};
    std::size_t next = 0;
    for (auto _ : state) {
        chat.access.applyNewestPage(pages[next]);
        next = 1 - next;
    }
    benchmark::DoNotOptimize(chat.store.messages().size());
}
BENCHMARK(BM_StoreNewestPage)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The message merge at its widest: every message on screen is live and the page lacks them, so
// each goes back by the successor rule (as a snapshot merges). One pass, however many there are.
void BM_TimelineMergeAllLive(benchmark::State& state)
{
    const int size = int(state.range(0));
    std::vector<ConversationMessage> existing;
    for (int i = 0; i < size; ++i)
        existing.push_back(message(i, QStringLiteral("completed"), sentence(i)));
    const ConversationPage newest = page(size, size + 50, sentence(size + 49));
    // The store hands a copy of its timeline with room for the page over and keeps what comes back
    // in place of the one it showed: making the copy and freeing the old timeline are not the merge's.
    std::vector<ConversationMessage> shown;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ConversationMessage> timeline = ConversationTimeline::copyForMerge(existing, newest.data.size());
        state.ResumeTiming();
        auto merged = ConversationTimeline::mergeMessages(std::move(timeline), newest.data);
        benchmark::DoNotOptimize(merged);
        state.PauseTiming();
        shown = std::move(merged);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TimelineMergeAllLive)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tessary

// The chat timeline at 100, 1,000 and 10,000 messages: showing a conversation (the view made and
// first painted at its end, offscreen), and one streamed text delta to the last message applied
// and painted as a shown window paints it (what changed), announced by row as the store does, and as a bare change of the list that the
// model must compare to find. The *Flat figures give the cost at length over the cost when short,
// and the heap a loaded message holds once every row has been on screen.
#include "BenchApplication.h"
#include "Tessary/features/chat/ConversationTimelineRows.h"
#include "Tessary/features/chat/ui/ConversationHistoryView.h"
#include "tests/support/FakeConversationScreenStore.h"

#include <QApplication>
#include <QScrollBar>
#include <QImage>

#include "bench/BenchRatio.h"

#include "bench/BenchHeap.h"

#include <benchmark/benchmark.h>

namespace {

using tessary::bench::heapInUse;

using tessary::ConversationHistoryView;
using tessary::ConversationMessage;
using tessary::ConversationTimelineRows;
using Store = tessary::test::FakeConversationScreenStore;

using tessary::bench::application;

std::unique_ptr<Store> conversation(int count)
{
    auto store = std::make_unique<Store>();
    store->messageList.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        ConversationMessage m;
        m.id = QStringLiteral("msg_%1").arg(i);
        m.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
        m.createdAt = QStringLiteral("2026-12-%1T20:44:38.125Z").arg(1 + i / 400 % 28, 2, 10, QLatin1Char('0'));
        m.content.push_back({QStringLiteral("output_text"),
                             QStringLiteral("Here is the answer to question %1, with a few sentences of text so that "
                                            "the message has a realistic length; see https://example.com/%1 for more.")
                                 .arg(i)});
        m.revision = tessary::ConversationRevision::next(); // as a store's messages have
        store->messageList.push_back(std::move(m));
        store->order.push_back(store->messageList.back().id);
    }
    return store;
}

struct Shown {
    std::unique_ptr<Store> store;
    std::unique_ptr<ConversationTimelineRows> model;
    std::unique_ptr<ConversationHistoryView> view;
    QImage canvas{900, 700, QImage::Format_ARGB32_Premultiplied};
};

void paint(Shown& shown)
{
    shown.view->render(&shown.canvas);
}

// A shown window paints what was marked as changed, as the screen would.
void flush(Shown& shown)
{
    if (!shown.view->isVisible())
        shown.view->show();
    QCoreApplication::processEvents();
}

std::unique_ptr<Shown> show(int count)
{
    auto shown = std::make_unique<Shown>();
    shown->store = conversation(count);
    shown->model = std::make_unique<ConversationTimelineRows>(*shown->store);
    shown->view = std::make_unique<ConversationHistoryView>(shown->model.get(), ConversationHistoryView::Services{},
                                                            ConversationHistoryView::Callbacks{});
    shown->view->resize(900, 700);
    shown->view->setContentWidth(820);
    shown->view->scrollToEnd(false);
    paint(*shown);
    return shown;
}

void ShowConversation(benchmark::State& state)
{
    application();
    const int count = int(state.range(0));
    auto store = conversation(count);
    QImage canvas(900, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        ConversationTimelineRows model(*store);
        ConversationHistoryView view(&model, {}, {});
        view.resize(900, 700);
        view.setContentWidth(820);
        view.scrollToEnd(false);
        view.render(&canvas);
        benchmark::DoNotOptimize(view.offset());
    }
    state.counters["rows_laid_out"] = double(show(count)->view->rowLayouts());
}

// One word more in the last message, announced as the store does: the row, then the list.
void StreamDelta(benchmark::State& state)
{
    application();
    const int count = int(state.range(0));
    auto shown = show(count);
    flush(*shown);
    int word = 0;
    // Each delta gives the message another last word, so every iteration lays out the same length.
    QString& text = shown->store->messageList.back().content.front().text;
    const QString base = text;
    const quint64 before = shown->view->rowLayouts();
    for (auto _ : state) {
        text = base + QStringLiteral(" word%1").arg(++word);
        shown->store->emitRows({{tessary::RowChange::Kind::changed, count - 1, 1}});
        flush(*shown);
    }
    state.counters["rows_laid_out_per_delta"] =
        benchmark::Counter(double(shown->view->rowLayouts() - before), benchmark::Counter::kAvgIterations);
}

// The same delta announced only as a change of the list (a store that names no rows).
void StreamDeltaWholeList(benchmark::State& state)
{
    application();
    const int count = int(state.range(0));
    auto shown = show(count);
    flush(*shown);
    int word = 0;
    const QString base = shown->store->messageList.back().content.front().text;
    for (auto _ : state) {
        // A store that names no rows still gives the message a new revision.
        shown->store->edit(size_t(count - 1), [&](ConversationMessage& m) {
            m.content.front().text = base + QStringLiteral(" word%1").arg(++word);
        });
        shown->store->emitChanged(tessary::ConversationStore::Field::messages);
        flush(*shown);
    }
}

// ---- figures as ratios ----

struct Streaming {
    std::unique_ptr<Shown> shown;
    QString base;
    int word = 0;
};

std::unique_ptr<Streaming> streaming(int count)
{
    auto s = std::make_unique<Streaming>();
    s->shown = show(count);
    flush(*s->shown);
    s->base = s->shown->store->messageList.back().content.front().text;
    return s;
}

// Changes the last message as a store does, its revision included.
void nextWord(Streaming& s)
{
    s.shown->store->edit(s.shown->store->messageList.size() - 1, [&s](ConversationMessage& m) {
        m.content.front().text = s.base + QStringLiteral(" word%1").arg(++s.word);
    });
}

// The chat shown at 10,000 messages over at 100.
void ShowConversationFlat(benchmark::State& state)
{
    application();
    static QImage canvas(900, 700, QImage::Format_ARGB32_Premultiplied);
    tessary::bench::ratioOf(state, 100, 10000, conversation, [](std::unique_ptr<Store>& store) {
        ConversationTimelineRows model(*store);
        ConversationHistoryView view(&model, {}, {});
        view.resize(900, 700);
        view.setContentWidth(820);
        view.scrollToEnd(false);
        view.render(&canvas);
    });
}

// One streamed word of a reply with 5,000 older messages loaded over the same with none.
void StreamedReplyFlat(benchmark::State& state)
{
    application();
    tessary::bench::ratioOf(state, 1, 5001, streaming, [](std::unique_ptr<Streaming>& s) {
        nextWord(*s);
        const int last = int(s->shown->store->messageList.size()) - 1;
        s->shown->store->emitRows({{tessary::RowChange::Kind::changed, last, 1}});
        flush(*s->shown);
    });
}

// The same word announced as "the whole list changed", at 10,000 messages over at 100.
void WholeListDeltaFlat(benchmark::State& state)
{
    application();
    tessary::bench::ratioOf(state, 100, 10000, streaming, [](std::unique_ptr<Streaming>& s) {
        nextWord(*s);
        s->shown->store->emitChanged(tessary::ConversationStore::Field::messages);
        flush(*s->shown);
    });
}

struct Paging {
    std::unique_ptr<Shown> shown;
    std::vector<ConversationMessage> older;
};

// "Load earlier messages": a page of 20 older messages going in front, with 5,000 loaded over 100.
void LoadEarlierFlat(benchmark::State& state)
{
    application();
    constexpr int page = 20;
    tessary::bench::ratioOf(
        state, 100, 5000,
        [](int count) {
            auto paging = std::make_unique<Paging>();
            paging->shown = show(count);
            const auto source = conversation(page);
            for (ConversationMessage m : source->messageList) {
                m.id = QStringLiteral("older_") + m.id;
                paging->older.push_back(std::move(m));
            }
            return paging;
        },
        [](std::unique_ptr<Paging>& paging) {
            Store& store = *paging->shown->store;
            store.messageList.insert(store.messageList.begin(), paging->older.begin(), paging->older.end());
            std::vector<QString> ids;
            for (const ConversationMessage& m : paging->older)
                ids.push_back(m.id);
            store.order.insert(store.order.begin(), ids.begin(), ids.end());
            store.emitRows({{tessary::RowChange::Kind::inserted, 0, page}});
            paint(*paging->shown);
        },
        [](std::unique_ptr<Paging>& paging) {
            Store& store = *paging->shown->store;
            store.messageList.erase(store.messageList.begin(), store.messageList.begin() + page);
            store.order.erase(store.order.begin(), store.order.begin() + page);
            store.emitRows({{tessary::RowChange::Kind::removed, 0, page}});
            paging->shown->view->scrollToEnd(false);
            paint(*paging->shown);
        });
}

// The heap a conversation of `count` messages holds once every row has been on screen: the
// messages, their rows and the layouts kept of them.
std::size_t heapOfShown(int count)
{
    const std::size_t before = heapInUse();
    auto shown = show(count);
    // Every row comes on screen once, from the end to the first message.
    for (double offset = shown->view->maxOffset(); offset > 0; offset -= 600) {
        shown->view->verticalScrollBar()->setValue(int(offset));
        paint(*shown);
    }
    return heapInUse() - before;
}

// The heap of a loaded message: the message, its row and, once it has been on screen, its layout.
// bytes_per_message shares out what does not grow with the conversation as well (the canvas, the
// bounded cache of laid-out texts); marginal_bytes_per_message is what one more message adds,
// from the same at a tenth of the length.
void HeapPerLoadedMessage(benchmark::State& state)
{
    application();
    const int count = int(state.range(0));
    double perMessage = 0;
    double marginal = 0;
    for (auto _ : state) {
        const std::size_t full = heapOfShown(count);
        const std::size_t tenth = heapOfShown(count / 10);
        perMessage = double(full) / count;
        marginal = (double(full) - double(tenth)) / (count - count / 10);
    }
    state.counters["bytes_per_message"] = perMessage;
    state.counters["marginal_bytes_per_message"] = marginal;
}

} // namespace

BENCHMARK(ShowConversationFlat)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StreamedReplyFlat)->Unit(benchmark::kMicrosecond);
BENCHMARK(WholeListDeltaFlat)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadEarlierFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(HeapPerLoadedMessage)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ShowConversation)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(StreamDelta)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StreamDeltaWholeList)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// "Load earlier messages" as the chat window does it: the real store asks for the older page and merges
// it, the timeline model and the shown history take its rows, and the window paints what changed — at
// 100 and at 5,000 loaded messages. And the heap one loaded message holds in that window.
#include "BenchApplication.h"
#include "bench/BenchHeap.h"
#include "bench/BenchRatio.h"
#include "tests/core/store/ScriptedConversationClient.h"

#include "Tessary/features/chat/ui/ConversationHistoryView.h"
#include "Tessary/features/chat/ConversationView.h"
#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/conversation/store/ConversationStore.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tessary;
using tessary::test::ScriptedConversationClient;

constexpr int chatPage = 20;
constexpr int history = 40000; // messages the backend holds, far more than any run loads

QString idOf(int n)
{
    return QStringLiteral("msg_%1").arg(n, 6, 10, QLatin1Char('0'));
}

// A message as the backend sends it: user and assistant turns of realistic length.
ConversationMessage message(int n)
{
    ConversationMessage m;
    m.id = idOf(n);
    m.role = n % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
    m.status = QStringLiteral("completed");
    m.turnID = QStringLiteral("turn_%1").arg(n / 2);
    m.createdAt = QStringLiteral("2026-12-%1T20:44:38.125Z").arg(1 + n / 400 % 28, 2, 10, QLatin1Char('0'));
    m.content.push_back({QStringLiteral("output_text"),
                         QStringLiteral("Here is the answer to question %1, with a few sentences of text so that "
                                        "the message has a realistic length; see https://example.com/%1 for more.")
                             .arg(n)});
    return m;
}

// The page of `chatPage` messages older than `after` (the newest when none), newest first.
ConversationPage page(std::optional<QString> after)
{
    const int newest = after ? after->mid(4).toInt() - 1 : history - 1;
    ConversationPage p;
    for (int n = newest; n > newest - chatPage && n >= 0; --n)
        p.data.push_back(message(n));
    p.lastID = p.data.empty() ? std::nullopt : std::optional(p.data.back().id);
    p.hasMore = newest - chatPage >= 0;
    p.session = ConversationSession{QStringLiteral("session-1"), QStringLiteral("idle")};
    return p;
}

void settle(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The shown chat window of one conversation, on a client that answers what the store asks at once.
struct Chat {
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(QStringLiteral("d.ini")), QSettings::IniFormat};
    InMemoryKeychain keychain;
    ManualClock clock;
    std::unique_ptr<AppState> state;
    std::shared_ptr<ScriptedConversationClient> client = std::make_shared<ScriptedConversationClient>();
    std::unique_ptr<ConversationStore> store;
    std::unique_ptr<ConversationView> view;
    std::size_t answered = 0;

    Chat()
    {
        AppStateServices services;
        services.keychain = &keychain;
        services.defaults = &defaults;
        state = std::make_unique<AppState>(services);
        state->setHasCompletedOnboarding(true);
        state->setToken(QStringLiteral("tok"));
        store = std::make_unique<ConversationStore>(
            client, [](const QString&) {}, clock);
        ConversationView::Inputs in;
        in.appState = state.get();
        in.store = store.get();
        view = std::make_unique<ConversationView>(std::move(in));
        view->resize(960, 720);
        view->show();
        store->start(QStringLiteral("tok"));
        settle([&] { return !client->sessions.empty(); });
        client->sessions[0]->resolve(ConversationSession{QStringLiteral("session-1"), QStringLiteral("idle")});
        settle([&] { return !client->streams.empty() && !client->snapshots.empty(); });
        client->snapshots[0]->resolve(std::nullopt);
        ConversationEvent ready;
        ready.type = QStringLiteral("ready");
        client->streams.back().stream->push(ready);
        answerPages();
        settle([&] { return store->hasLoadedInitialHistory(); });
        flush();
    }
    ~Chat()
    {
        view.reset();
        store->stop();
    }

    // Answers every page the store has asked for.
    void answerPages()
    {
        settle([&] { return client->pages.size() > answered; });
        for (; answered < client->pages.size(); ++answered)
            client->pages[answered]->resolve(page(client->pages[answered]->after));
    }
    // What the window draws of the change.
    void flush() { QCoreApplication::processEvents(); }

    // One "Load earlier messages": asked, answered, merged, shown.
    void loadEarlier()
    {
        store->loadOlder();
        answerPages();
        settle([&] { return !store->isLoadingOlder(); });
        flush();
    }
    std::size_t loaded() const { return store->messages().size(); }
};

std::unique_ptr<Chat> chatWith(int messages)
{
    auto chat = std::make_unique<Chat>();
    while (int(chat->loaded()) < messages)
        chat->loadEarlier();
    return chat;
}

// One "Load earlier messages" with 5,000 loaded over the same with 100.
void LoadEarlierInTheChatFlat(benchmark::State& state)
{
    tessary::bench::application();
    tessary::bench::ratioOf(state, 100, 5000, chatWith, [](std::unique_ptr<Chat>& chat) { chat->loadEarlier(); });
}

// The heap one more loaded message holds in the shown chat, from 500 to 5,000 loaded.
void HeapPerMessageInTheChat(benchmark::State& state)
{
    tessary::bench::application();
    double marginal = 0;
    for (auto _ : state) {
        auto chat = chatWith(500);
        const std::size_t before = tessary::bench::heapInUse();
        const std::size_t from = chat->loaded();
        while (chat->loaded() < 5000)
            chat->loadEarlier();
        marginal = double(tessary::bench::heapInUse() - before) / double(chat->loaded() - from);
    }
    state.counters["bytes_per_message"] = marginal;
}

} // namespace

BENCHMARK(LoadEarlierInTheChatFlat)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(HeapPerMessageInTheChat)->Unit(benchmark::kMillisecond)->Iterations(1);

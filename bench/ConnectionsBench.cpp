// Connections: the summary with a full catalogue decoded and applied to the store, and the
// launcher's first paint of 33 tiles with their artwork against a repaint when the pointer enters
// one tile (the "hover_over_first" counter: the repaint's cost over the first paint's, which no
// decoding may inflate).
#include "BenchApplication.h"
#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/ConnectionsAPI.h"
#include "Tessary/api/AssistantNumberAPI.h"
#include "Tessary/api/CustomMCPAPI.h"
#include "Tessary/features/connections/NativeLauncherModel.h"
#include "Tessary/features/connections/ui/NativeLauncherView.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"
#include "TessaryCore/connectors/NativeConnector.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace tessary;

using tessary::bench::application;

// Runs the event loop until done() returns true, or gives up with false after 60,000 ms. The
// condition is tested before the deadline and before any events are processed, so one that already
// holds returns at once.
bool waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Replies, timers and finished background work reach this thread through its event loop,
        // so a plain sleep here would keep the awaited condition from coming true. The 10 ms limit
        // brings control back to test it again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A stand-in account whose launcher shows every app, on a client of its own.
struct Backend {
    // Members are destroyed in reverse order, so the store goes before the settings and the API
    // objects it was built from, and those go before the client and the server.
    standin::StandInServer server;
    std::unique_ptr<APIClient> client;
    std::unique_ptr<ConnectionsAPI> connections;
    std::unique_ptr<CustomMCPAPI> custom;
    std::unique_ptr<AssistantNumberAPI> numbers;
    QTemporaryDir folder;
    std::unique_ptr<QSettings> defaults;
    std::unique_ptr<NativeConnectionStore> store;
    QString token;
    QByteArray summary;

    Backend()
    {
        // Must come first: the sockets below and the widgets of the launcher benchmark need Qt's
        // application object.
        application();
        // Port 0 asks the system for a free port, so baseUrl() is read only after this call.
        server.listenLoopback(0);
        client = std::make_unique<APIClient>(server.baseUrl());
        connections = std::make_unique<ConnectionsAPI>(*client);
        custom = std::make_unique<CustomMCPAPI>(*client);
        numbers = std::make_unique<AssistantNumberAPI>(*client);
        // The settings live in an INI file inside the temporary folder, which keeps the run away
        // from the user's own settings.
        defaults = std::make_unique<QSettings>(folder.filePath(QStringLiteral("d.ini")), QSettings::IniFormat);
        store = std::make_unique<NativeConnectionStore>(*connections, *custom, *numbers, *defaults);
        token = server.accounts().signIn(QStringLiteral("+15550199"));
        // The user is looked up by the token that signIn returned just above; the result is
        // dereferenced, so the sign-in has to come first.
        QJsonObject body = server.module<standin::ConnectionsModule>().summary(*server.accounts().userForToken(token));
        QJsonArray all;
        for (const auto& b : NativeConnector::builtins())
            all << b.id;
        for (const auto& c : NativeConnector::connected())
            all << c.id;
        // Inserting replaces any list already under this key, so the launcher is given the
        // built-in ids followed by the connected ones.
        body.insert(QStringLiteral("launcher_connector_ids"), all);
        summary = QJsonDocument(body).toJson(QJsonDocument::Compact);
        // Requests over HTTP get the same bytes that the decode benchmark hands to its local
        // client, so both benchmarks work on one catalogue.
        server.script("GET", QStringLiteral("/api/v1/connections/summary"),
                      standin::Scripted{.status = 200, .body = summary, .times = -1});
    }
};

// Built on first use and shared by both benchmarks. It is never deleted, so its sockets and
// settings are not torn down during static destruction, and references to it stay valid for the
// whole run.
Backend& backend()
{
    static Backend* made = new Backend();
    return *made;
}

// Measures refresh() on a store of its own, leaving the shared store untouched. QCoro tasks start
// running when called and the local client's summary never suspends, so its answer needs no turn
// of the event loop.
void BM_ConnectionSummaryDecodeAndApply(benchmark::State& state)
{
    Backend& b = backend();
    // The store applies the answer as the network hands it over; here the answer is decoded and
    // applied the same way without the transport.
    class Local : public ConnectionsClient {
    public:
        explicit Local(const QByteArray& bytes, const QUrl& base) : bytes_(bytes), base_(base) { }
        QUrl baseURL() const override { return base_; }
        // The bytes are decoded anew on each call, which puts the JSON work inside the timed part
        // of every iteration.
        QCoro::Task<NativeConnectionSummary> summary(QString) override
        {
            co_return json::decode<NativeConnectionSummary>(bytes_);
        }
        QCoro::Task<ServiceConnection> serviceConnection(QString, QString) override { co_return ServiceConnection{}; }
        QCoro::Task<ConnectionAuthorization> authorize(ConnectionService, std::vector<QString>, bool, bool, QString,
                                                       std::optional<QUuid>) override
        {
            co_return ConnectionAuthorization{};
        }
        QCoro::Task<> disconnect(ConnectionService, QString) override { co_return; }

    private:
        QByteArray bytes_;
        QUrl base_;
    } local(b.summary, b.server.baseUrl());
    // Declared after the local client so that it is destroyed before it.
    NativeConnectionStore store(local, *b.custom, *b.numbers, *b.defaults);
    for (auto _ : state) {
        auto task = store.refresh(b.token);
        benchmark::DoNotOptimize(store.presentation().size());
        state.PauseTiming();
        // The custom MCP list that follows the summary goes over the network: not part of this figure.
        store.customMCP().reset();
        state.ResumeTiming();
    }
    state.counters["catalogue"] = double(store.presentation().size());
    state.counters["bytes"] = double(b.summary.size());
}
BENCHMARK(BM_ConnectionSummaryDecodeAndApply)->Unit(benchmark::kMicrosecond);

// Times two renders of the grid by hand and reports them as counters. The benchmark's own time
// also includes the mouse events between them, so the counters are the figures to compare.
void BM_LauncherFirstPaintAndHover(benchmark::State& state)
{
    Backend& b = backend();
    // Declared before the view, which is given the cache and must be gone before it.
    ConnectorArtworkCache artwork;
    NativeLauncherView view(new NativeLauncherModel(*b.store, [&b]() -> std::optional<QString> { return b.token; }),
                            artwork, {});
    view.resize(1000, 900);
    view.show();
    NativeLauncherGrid* grid = view.grid();
    // The placeholder test keeps a grid of 33 placeholders from passing as loaded. The count is
    // tested first, so tile 0 is not read from an empty list.
    if (!waitFor([&] { return grid->tiles().size() == 33u && !grid->tiles()[0].placeholder; })) {
        state.SkipWithError("the launcher did not load");
        return;
    }
    QImage canvas(grid->size(), QImage::Format_ARGB32_Premultiplied);
    // An untimed paint makes the grid ask for its artwork. The wait that follows needs at least
    // one decode as well as an idle cache, because a cache that has not started yet is idle too.
    grid->render(&canvas);
    waitFor([&] { return artwork.decodes() > 0 && !artwork.busy(); });
    const QRect tile = grid->tiles()[5].frame;
    using Clock = std::chrono::steady_clock;
    double first = 0;
    double hover = 0;
    // Taken after the warm-up, so "decoded_again" counts only decodes that happen during the
    // measured loop.
    const int decodesBefore = artwork.decodes();
    for (auto _ : state) {
        auto start = Clock::now();
        grid->render(&canvas);
        first += std::chrono::duration<double>(Clock::now() - start).count();
        QMouseEvent move(QEvent::MouseMove, QPointF(tile.center()), grid->mapToGlobal(QPointF(tile.center())),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so the grid has handled the move when the clock
        // starts, and the handling itself is not timed.
        QCoreApplication::sendEvent(grid, &move);
        start = Clock::now();
        // The region limits painting to the one tile, and the offset puts it at its own place on
        // the canvas instead of the top left corner.
        grid->render(&canvas, tile.topLeft(), QRegion(tile));
        hover += std::chrono::duration<double>(Clock::now() - start).count();
        // A point outside the grid ends the hover, so the next round's full paint starts from the
        // same state as this one.
        QMouseEvent away(QEvent::MouseMove, QPointF(-5, -5), grid->mapToGlobal(QPointF(-5, -5)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &away);
    }
    const double steps = double(state.iterations());
    state.counters["first_us"] = first / steps * 1e6;
    state.counters["hover_us"] = hover / steps * 1e6;
    // Both sums cover the same rounds, so their ratio equals that of the means: 0.5 s and 0.02 s
    // over 100 rounds give 5000 us, 200 us and 0.04.
    state.counters["hover_over_first"] = first > 0 ? hover / first : 0;
    state.counters["decoded_again"] = double(artwork.decodes() - decodesBefore);
}
BENCHMARK(BM_LauncherFirstPaintAndHover)->Unit(benchmark::kMicrosecond);

} // namespace

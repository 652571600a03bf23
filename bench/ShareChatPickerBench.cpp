// The share sheet's chat picker as the account's chats grow: moving the selection to another chat in a
// shown list of 100 and of 10,000 chats (both should cost the same: a chat's row is found by its id,
// never by a scan, and only the two rows redraw), and the list loaded at 100 and 10,000 chats.
#include "BenchApplication.h"
#include "BenchRatio.h"

#include "Tessary/ui/kit/PaintedListView.h"
#include "TessaryShare/sheet/ShareChatPicker.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

using namespace tessary;

// A chat list answered at once, without a network.
QByteArray chatList(int size)
{
    QJsonArray items;
    items.append(QJsonObject{
        {"id", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"title", "Main chat"}, {"is_main", true}});
    for (int i = 0; i < size; ++i)
        items.append(QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                 {"title", QStringLiteral("Side chat %1").arg(i)},
                                 {"is_main", false}});
    return QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact);
}

struct ShownPicker {
    std::unique_ptr<ShareModel> model;
    std::unique_ptr<ShareChatPicker> picker;
    int next = 0;
};

ShownPicker shownPicker(int size)
{
    bench::application();
    const QuibbWidgetSession session{QStringLiteral("tok"), QUrl(QStringLiteral("https://api.example.test")),
                                     QUuid::createUuid()};
    const QByteArray body = chatList(size);
    ShownPicker s;
    s.model = std::make_unique<ShareModel>(ShareModel::Services{
        .loadSession = [session]() -> QCoro::Task<std::optional<QuibbWidgetSession>> {
            std::optional<QuibbWidgetSession> copy = session; // the promise moves from what it is given
            co_return copy;
        },
        .transport = [body](HTTPRequest) -> QCoro::Task<ShareClient::Response> {
            co_return ShareClient::Response{200, body};
        },
        .origin = APIOrigin(session.baseURL, false)});
    s.model->start({ShareAttachment::ofText(QStringLiteral("shared"))});
    s.picker = std::make_unique<ShareChatPicker>(s.model.get());
    s.picker->resize(520, 620);
    s.picker->show();
    // The session and the list arrive over a few turns of the event loop.
    QElapsedTimer waited;
    waited.start();
    // The main chat is not listed among the side chats.
    while (s.model->loadingChats() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (qsizetype(s.model->chats().size()) != size)
        qFatal("the share sheet's chat list did not load");
    return s;
}

void BM_ShareChatPickerSelectionMoved(benchmark::State& state)
{
    bench::ratioOf(
        state, 100, 10000, shownPicker,
        [](ShownPicker& s) {
            // Alternates between two chats far apart in the list.
            const auto& chats = s.model->chats();
            const ConversationChat& chat = chats[size_t(s.next++ % 2 == 0 ? 3 : chats.size() - 3)];
            s.model->setDestination(ShareModel::Destination::existing(chat.id, chat.title));
            s.picker->list()->viewport()->repaint();
        },
        [](ShownPicker&) {});
}
BENCHMARK(BM_ShareChatPickerSelectionMoved)->Unit(benchmark::kMicrosecond);

void BM_ShareChatListLoaded(benchmark::State& state)
{
    for (auto _ : state) {
        ShownPicker s = shownPicker(int(state.range(0)));
        benchmark::DoNotOptimize(s.picker->rows()->rowCount());
    }
}
BENCHMARK(BM_ShareChatListLoaded)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

// The Google screens' models as the user's data grows: a next page of 50 tasks merged into a list of
// 100 and of 9,950 tasks (the longest list that still asks for a page: at 10,000 paging stops, and a
// page there would be no page at all), the same page through the shown task list (and a page put in
// above a trailing row of a bare painted list of 100 and 100,000 rows), one task's change
// (and its completion) redrawn in a shown list of 100 and of 10,000 tasks, and 50 conversations into
// an inbox of 100 and of 9,950 rows (both should cost the same: ids are kept in a set, never scanned);
// the same page of 50 conversations through the shown inbox, its list laid out again (within 1.5
// times); the Google Calendar week grouped by day
// and the Outlook week searched and grouped at 1,000 and 10,000 events (sorting: within 12 times); and
// the heap a loaded inbox row and a loaded task (with its control) hold.
#include "BenchApplication.h"
#include "BenchRatio.h"

#include "Tessary/features/google/GmailScreens.h"
#include "Tessary/features/google/ui/GmailViews.h"
#include "Tessary/features/google/ui/GoogleTaskRows.h"
#include "Tessary/ui/kit/PaintedListView.h"

#include "TessaryCore/base/CursorPaging.h"
#include "TessaryCore/google/CalendarAgendaStore.h"
#include "TessaryCore/google/GmailInboxStore.h"
#include "TessaryCore/google/GoogleTaskStores.h"
#include "TessaryCore/google/OutlookAgendaStore.h"

#include "bench/BenchHeap.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QApplication>
#include <QListView>

#include <memory>
#include <random>
#include <stdexcept>

namespace {

using tessary::bench::heapInUse;

using namespace tessary;

constexpr int pageSize = 50;
// A next page is asked for only below the cap of a paged list.
constexpr int longestPaged = int(maxPagedItems) - pageSize;
const QString token = QStringLiteral("tok");
const DeviceCalendar newYork{QTimeZone(QByteArrayLiteral("America/New_York")),
                             QLocale(QLocale::English, QLocale::UnitedStates)};
const QDateTime weekOf(QDate(2024, 3, 6), QTime(9, 0), newYork.zone);

// Answers at once: a first page of `first` items, and the same next page of 50 new ones after it.
class ReadyClient : public GoogleCommunicationClient, public OutlookClient {
public:
    int first = 0;
    // Every `completedEvery`-th task of a page is completed; none while 0.
    int completedEvery = 0;
    std::vector<NativeCalendarEvent> week;

    QCoro::Task<NativeGoogleTaskPage<NativeGoogleTaskList>> googleTaskLists(std::optional<QString>, QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<NativeGoogleTaskPage<NativeGoogleTask>> googleTasks(QString, std::optional<QString> pageToken,
                                                                    QString) override
    {
        std::vector<NativeGoogleTask> items;
        const bool more = pageToken.has_value();
        for (int i = 0; i < (more ? pageSize : first); ++i) {
            NativeGoogleTask task;
            task.id = (more ? QStringLiteral("next-") : QStringLiteral("task-")) + QString::number(i);
            task.title = QStringLiteral("Task %1").arg(i);
            if (completedEvery > 0 && i % completedEvery == 0)
                task.status = NativeGoogleTask::Status::completed;
            items.push_back(std::move(task));
        }
        co_return NativeGoogleTaskPage<NativeGoogleTask>{std::move(items), QStringLiteral("page-2")};
    }
    QCoro::Task<NativeGoogleTask> googleTask(QString, QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<NativeGoogleTask> updateGoogleTaskStatus(QString, QString, NativeGoogleTask::Status, QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<NativeGmailSearch> gmailMessages(QString, std::optional<QString> pageToken, QString) override
    {
        std::vector<NativeGmailMessage> messages;
        const bool more = pageToken.has_value();
        for (int i = 0; i < (more ? pageSize : first); ++i) {
            NativeGmailMessage m;
            m.id = QStringLiteral("m") + QString::number(i);
            m.thread_id = (more ? QStringLiteral("next-") : QStringLiteral("thread-")) + QString::number(i);
            m.subject = QStringLiteral("Subject %1").arg(i);
            m.from = QStringLiteral("Ann Example <ann@example.test>");
            m.date = QStringLiteral("2024-03-05T14:00:00Z");
            m.provider_result = NativeGmailMessage::Provider{
                std::vector<QString>{QStringLiteral("INBOX"), QStringLiteral("UNREAD")},
                QStringLiteral("The numbers for the quarter are in; a short look before Friday would help.")};
            messages.push_back(std::move(m));
        }
        co_return NativeGmailSearch{std::move(messages), QStringLiteral("page-2"), false};
    }
    QCoro::Task<NativeGmailThread> gmailThread(QString, qint64, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<NativeGmailMessage> gmailMessage(QString, qint64, QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<std::vector<NativeCalendarInfo>> calendars(QString) override { co_return {}; }
    QCoro::Task<std::vector<NativeCalendarEvent>> calendarEvents(QString, QString, QString, QString, QString) override
    {
        co_return week;
    }
    QCoro::Task<NativeCalendarEvent> googleCalendarEvent(QString, QString, QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<NativeOutlookPage> agenda(QString, QString, std::optional<QString>, QString) override
    {
        NativeOutlookPage page;
        for (const auto& e : week) {
            NativeOutlookEvent o;
            o.id = e.id;
            o.subject = e.title;
            o.start.dateTime = e.start.value_or(QString());
            o.isAllDay = e.start && e.start->size() == 10;
            if (o.isAllDay.value_or(false))
                o.start.dateTime += QStringLiteral("T00:00:00.0000000");
            page.value.push_back(std::move(o));
        }
        co_return page;
    }
    QCoro::Task<NativeOutlookEvent> outlookEvent(QString, QString) override { throw std::logic_error("unused"); }
};

std::optional<QString> session()
{
    return token;
}

template <typename Model>
struct Loaded {
    std::unique_ptr<ReadyClient> client = std::make_unique<ReadyClient>();
    std::unique_ptr<Model> model;
};

Loaded<GoogleTaskCollectionStore> loadedTasks(int size, int completedEvery)
{
    Loaded<GoogleTaskCollectionStore> l;
    l.client->first = size;
    l.client->completedEvery = completedEvery;
    l.model =
        std::make_unique<GoogleTaskCollectionStore>(*l.client, NativeGoogleTaskList{"L", "List"}, token, &session);
    l.model->load(false);
    return l;
}

Loaded<GoogleTaskCollectionStore> taskList(int size)
{
    return loadedTasks(size, 0);
}

// Puts a list back to its first page, after checking that the step did append a whole page: a step
// that added nothing (no next page to ask for) would measure nothing.
template <typename Subject, typename Rows, typename Reload>
void pageAppendedThenUndone(benchmark::State& state, Subject& subject, int first, Rows rows, Reload reload)
{
    if (rows(subject) != std::size_t(first) + pageSize)
        state.SkipWithError("the next page was not appended");
    reload(subject);
    if (rows(subject) != std::size_t(first))
        state.SkipWithError("the first page did not come back");
}

// The next page through a model alone, at 100 rows and at the longest list that still asks for one;
// `rows` counts what the model holds.
template <typename Make, typename Rows>
void modelNextPage(benchmark::State& state, Make make, Rows rows)
{
    tessary::bench::ratioOf(
        state, 100, longestPaged, make, [](auto& l) { l.model->load(true); },
        [&state, rows](auto& l) {
            pageAppendedThenUndone(state, l, l.client->first, rows, [](auto& s) { s.model->load(false); });
        });
}

void BM_TaskNextPageMerge(benchmark::State& state)
{
    modelNextPage(state, taskList, [](auto& s) { return s.model->ids().size(); });
}
// The step is short and the reload long: a fixed count keeps the run to seconds.
BENCHMARK(BM_TaskNextPageMerge)->Iterations(300)->Unit(benchmark::kMicrosecond);

using tessary::bench::application;

// A list of tasks on screen, with the control of one task in view.
struct ShownTasks {
    Loaded<GoogleTaskCollectionStore> tasks;
    std::unique_ptr<GoogleTaskRows> rows;
    std::unique_ptr<PaintedListView> view;
    std::shared_ptr<NativeGoogleTaskControl> control;
    bool dated = false;
};

ShownTasks showTasks(int size, int completedEvery, bool expanded)
{
    application();
    ShownTasks s{loadedTasks(size, completedEvery), nullptr, nullptr, nullptr};
    s.tasks.model->setShowCompleted(expanded);
    s.rows = std::make_unique<GoogleTaskRows>(*s.tasks.model, newYork);
    s.view = std::make_unique<PaintedListView>();
    s.view->setItemDelegate(googleTaskPainter());
    s.view->setModel(s.rows.get());
    s.view->resize(420, 800);
    s.view->show();
    QCoreApplication::processEvents();
    s.control = s.tasks.model->find(QStringLiteral("task-3"));
    return s;
}

ShownTasks shownTasks(int size)
{
    return showTasks(size, 0, false);
}

// The next page through the shown task list: its open rows go in above the progress row, so the
// rows under them move.
void BM_TaskNextPageShown(benchmark::State& state)
{
    tessary::bench::ratioOf(
        state, 100, longestPaged, shownTasks, [](ShownTasks& s) { s.tasks.model->load(true); },
        [&state](ShownTasks& s) {
            pageAppendedThenUndone(
                state, s, s.tasks.client->first, [](auto& shown) { return shown.tasks.model->ids().size(); },
                [](auto& shown) {
                    shown.tasks.model->load(false);
                    QCoreApplication::processEvents();
                });
        });
}
BENCHMARK(BM_TaskNextPageShown)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The same with every other task completed and the completed group open: a page adds rows above
// the group and at its end.
void BM_TaskNextPageBothPartsShown(benchmark::State& state)
{
    tessary::bench::ratioOf(
        state, 100, longestPaged, [](int size) { return showTasks(size, 2, true); },
        [](ShownTasks& s) { s.tasks.model->load(true); },
        [&state](ShownTasks& s) {
            pageAppendedThenUndone(
                state, s, s.tasks.client->first, [](auto& shown) { return shown.tasks.model->ids().size(); },
                [](auto& shown) {
                    shown.tasks.model->load(false);
                    QCoreApplication::processEvents();
                });
        });
}
BENCHMARK(BM_TaskNextPageBothPartsShown)->Iterations(300)->Unit(benchmark::kMicrosecond);

// Rows of one height in a plain list model, and a page of them put in above the last row.
class FlatRows : public QAbstractListModel {
public:
    explicit FlatRows(int count) : count_(count) { }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count_; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    void insertAboveLast(int rows)
    {
        beginInsertRows({}, count_ - 1, count_ + rows - 2);
        count_ += rows;
        endInsertRows();
    }
    void removeAboveLast(int rows)
    {
        beginRemoveRows({}, count_ - 1 - rows, count_ - 2);
        count_ -= rows;
        endRemoveRows();
    }

private:
    int count_;
};

class FlatRow : public QAbstractItemDelegate {
public:
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override { }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(0, 40); }
};

struct FlatList {
    std::unique_ptr<FlatRows> rows;
    std::unique_ptr<PaintedListView> view;
};

FlatList flatList(int size)
{
    application();
    FlatList l{std::make_unique<FlatRows>(size), std::make_unique<PaintedListView>()};
    l.view->setItemDelegate(new FlatRow);
    l.view->setModel(l.rows.get());
    return l;
}

// The painted list alone at 100 and 100,000 rows: a page that goes in above a trailing row (the
// progress row, the completed group) costs the page, never the rows above it.
void BM_PaintedListPageAboveLastRow(benchmark::State& state)
{
    tessary::bench::ratioOf(
        state, 100, 100000, flatList, [](FlatList& l) { l.rows->insertAboveLast(pageSize); },
        [](FlatList& l) { l.rows->removeAboveLast(pageSize); });
}
BENCHMARK(BM_PaintedListPageAboveLastRow)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// A task page read the task back with a scheduled date added or gone: the row changes height, the
// rows under it move, and the screen repaints, as the window would.
void BM_TaskControlChangeShown(benchmark::State& state)
{
    tessary::bench::ratioOf(state, 100, 10000, shownTasks, [](ShownTasks& s) {
        NativeGoogleTask copy = s.control->task();
        copy.due = s.dated ? std::nullopt : std::optional<QString>(QStringLiteral("2025-03-14T00:00:00.000Z"));
        s.dated = !s.dated;
        s.control->acceptFetched(copy, s.control->revision());
        QCoreApplication::processEvents();
    });
}
BENCHMARK(BM_TaskControlChangeShown)->Unit(benchmark::kMicrosecond);

// The task read back completed, then open again: its row leaves the open tasks for the collapsed
// group and comes back, so the rows after it shift (heights kept, not measured again).
void BM_TaskCompletionShown(benchmark::State& state)
{
    tessary::bench::ratioOf(state, 100, 10000, shownTasks, [](ShownTasks& s) {
        NativeGoogleTask copy = s.control->task();
        copy.status = copy.status == NativeGoogleTask::Status::completed ? NativeGoogleTask::Status::needsAction
                                                                         : NativeGoogleTask::Status::completed;
        s.control->acceptFetched(copy, s.control->revision());
        QCoreApplication::processEvents();
    });
}
BENCHMARK(BM_TaskCompletionShown)->Unit(benchmark::kMicrosecond);

Loaded<GmailInboxStore> inbox(int size)
{
    Loaded<GmailInboxStore> l;
    l.client->first = size;
    l.model = std::make_unique<GmailInboxStore>(*l.client, token, &session);
    l.model->load(false);
    return l;
}

void BM_InboxNextPageMerge(benchmark::State& state)
{
    modelNextPage(state, inbox, [](auto& s) { return s.model->messages().size(); });
}
BENCHMARK(BM_InboxNextPageMerge)->Iterations(300)->Unit(benchmark::kMicrosecond);

struct ShownInbox {
    std::unique_ptr<ReadyClient> client = std::make_unique<ReadyClient>();
    MiniAppSession miniApp{token, {}};
    std::unique_ptr<GmailInboxView> view;
};

std::unique_ptr<ShownInbox> shownInbox(int size)
{
    auto s = std::make_unique<ShownInbox>();
    s->client->first = size;
    s->view =
        std::make_unique<GmailInboxView>(new GmailInboxScreen(*s->client, token, QString(), &session), s->miniApp);
    s->view->resize(500, 800);
    s->view->show();
    QCoreApplication::processEvents();
    return s;
}

// The page through the shown screen: its rows announced, measured and the list placed, as the painted
// list does on the announcement. (Drawing a screenful costs the same at any length; left out, it would
// only hide a cost that grows.)
void BM_InboxNextPageShown(benchmark::State& state)
{
    application();
    tessary::bench::ratioOf(
        state, 100, longestPaged, shownInbox, [](auto& s) { s->view->model().load(true); },
        [&state](auto& s) {
            // The painted list's rows, so a page the model took but the list missed counts as none.
            const auto rows = [](auto& shown) { return std::size_t(shown->view->list()->rowCount()); };
            pageAppendedThenUndone(state, s, s->client->first, rows, [](auto& shown) {
                shown->view->model().load(false);
                QCoreApplication::processEvents();
            });
        });
}
BENCHMARK(BM_InboxNextPageShown)->Iterations(300)->Unit(benchmark::kMicrosecond);

std::vector<NativeCalendarEvent> week(int count)
{
    std::mt19937 random(7);
    std::vector<NativeCalendarEvent> events(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        NativeCalendarEvent& e = events[static_cast<std::size_t>(i)];
        e.id = QString::number(i);
        e.title = QStringLiteral("Meeting %1").arg(i % 97);
        const int day = 6 + int(random() % 7);
        if (random() % 10 == 0)
            e.start = QStringLiteral("2024-03-%1").arg(day, 2, 10, QLatin1Char('0'));
        else
            e.start = QStringLiteral("2024-03-%1T%2:%3:00Z")
                          .arg(day, 2, 10, QLatin1Char('0'))
                          .arg(int(random() % 24), 2, 10, QLatin1Char('0'))
                          .arg(int(random() % 60), 2, 10, QLatin1Char('0'));
    }
    return events;
}

Loaded<CalendarAgendaStore> calendarWeek(int size)
{
    Loaded<CalendarAgendaStore> l;
    l.client->week = week(size);
    l.model = std::make_unique<CalendarAgendaStore>(*l.client, token, &session, weekOf, newYork);
    l.model->loadEvents();
    return l;
}

void BM_CalendarWeekByDay(benchmark::State& state)
{
    tessary::bench::ratioOf(state, 1000, 10000, calendarWeek, [](auto& l) {
        auto sections = l.model->sections();
        benchmark::DoNotOptimize(sections);
    });
}
BENCHMARK(BM_CalendarWeekByDay)->Unit(benchmark::kMicrosecond);

Loaded<OutlookAgendaStore> outlookWeek(int size)
{
    Loaded<OutlookAgendaStore> l;
    l.client->week = week(size);
    l.model = std::make_unique<OutlookAgendaStore>(*l.client, token, &session, weekOf, newYork);
    l.model->load(false);
    l.model->setQuery(QStringLiteral("meeting 4"));
    return l;
}

void BM_OutlookWeekSearchedByDay(benchmark::State& state)
{
    tessary::bench::ratioOf(state, 1000, 10000, outlookWeek, [](auto& l) {
        auto sections = l.model->sections();
        benchmark::DoNotOptimize(sections);
    });
}
BENCHMARK(BM_OutlookWeekSearchedByDay)->Unit(benchmark::kMicrosecond);

// Heap per row of a first page of 10,000, the answer's own records included.
template <typename Make>
void heapPerRow(benchmark::State& state, const char* counter, Make make)
{
    double heap = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto loaded = make(10000);
        const std::size_t after = heapInUse();
        benchmark::DoNotOptimize(loaded);
        heap = double(after - before) / 10000;
    }
    state.counters[counter] = heap;
}

void BM_InboxRowHeap(benchmark::State& state)
{
    heapPerRow(state, "heap_per_row", inbox);
}
BENCHMARK(BM_InboxRowHeap)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_TaskRowHeap(benchmark::State& state)
{
    heapPerRow(state, "heap_per_task", taskList);
}
BENCHMARK(BM_TaskRowHeap)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/GoogleModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/ConnectionsAPI.h"
#include "Tessary/api/GoogleCommunicationAPI.h"
#include "Tessary/features/google/GoogleFeature.h"
#include "Tessary/features/google/ui/GoogleConnectionGateView.h"
#include "Tessary/features/google/ui/GoogleTaskRows.h"
#include "Tessary/features/google/ui/GoogleTasksViews.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "tests/google/FakeTaskClients.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/Wait.h"

#include <QAccessible>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "Tessary/ui/miniapp/MiniAppPageStack.h"

#include <gtest/gtest.h>

#include <memory>

namespace tessary::test {
namespace {

using Status = NativeGoogleTask::Status;
using Outcome = MiniAppLoadVisit::Outcome;

// Stands in for the mini app the screen sits in.
class Recorder : public MiniAppLoadRecorder {
public:
    // Installs itself on the host before the screen is built inside it, so the first outcome is
    // caught too. Outcomes are kept in order and repeats are not merged, which lets a test require
    // exactly one report.
    explicit Recorder(QWidget* host) { installOn(host); }
    void record(Outcome outcome) override { outcomes.push_back(outcome); }
    std::vector<Outcome> outcomes;
};

// The one capability decides what the gate does: "tasks" opens the lists, while "calendar" is
// connected as well but leaves the gate asking for access.
ServiceConnection granting(const char* capability)
{
    ServiceConnection c = ServiceConnection::withStatus(QStringLiteral("connected"));
    c.capabilities = std::vector<QString>{QString::fromLatin1(capability)};
    return c;
}

using RowKind = GoogleTaskRows::Kind;

// The row of that kind showing `text`, or -1.
int rowShowing(const GoogleTaskRows* rows, RowKind kind, const QString& text)
{
    for (int i = 0; i < rows->rowCount(); ++i)
        if (rows->kind(i) == kind && rows->index(i).data().toString() == text)
            return i;
    return -1;
}

// A task row that is open (or completed) and titled `title`, or -1.
int taskRow(const GoogleTaskRows* rows, const QString& title, bool completed)
{
    // Only the first task row with the title is looked at. If its completed state differs the
    // result is -1, even when a later row would match, so titles need to be unique within a list.
    // Rows of a collapsed group are not in the model and give -1 too.
    const int row = rowShowing(rows, RowKind::task, title);
    return row >= 0 && rows->index(row).data(GoogleTaskRows::completedRole).toBool() == completed ? row : -1;
}

// Null while the gate's content is something other than a page stack, while the stack's root is
// another widget, and while the lists exist but are hidden. Tests poll it until it is set.
GoogleTaskListsView* shownLists(GoogleConnectionGateView* gate)
{
    auto* stack = qobject_cast<MiniAppPageStack*>(gate->content());
    auto* lists = stack ? qobject_cast<GoogleTaskListsView*>(stack->root()) : nullptr;
    return lists && lists->isVisible() ? lists : nullptr;
}

// Member order matters here. Members are destroyed in reverse, so the host and the screen it owns
// go before the fakes, the session and the asked list that the screen's callbacks refer to.
struct TasksScreen {
    FakeConnectionStatusClient connections;
    FakeTasksClient google;
    std::optional<QString> session = QStringLiteral("tok");
    std::vector<QuibbHandoff> asked;
    QWidget host;
    Recorder recorder{&host};
    GoogleConnectionGateView* gate = nullptr;

    TasksScreen()
    {
        auto* layout = new QVBoxLayout(&host);
        // The session is given as a function that reads the member on each call, so a test can
        // change `session` after the screen is built.
        QWidget* root = GoogleFeature::tasks({&connections,
                                              &google,
                                              nullptr,
                                              nullptr,
                                              [this] { return session; },
                                              [this](const QuibbHandoff& h) { asked.push_back(h); },
                                              {}},
                                             &host);
        layout->addWidget(root);
        // The feature returns a plain QWidget and the cast is unchecked, so this relies on the
        // gate being the outermost widget.
        gate = static_cast<GoogleConnectionGateView*>(root);
        host.resize(500, 800);
        host.show();
    }
    // The first page of the Tasks stack, once it shows (it reads as it shows).
    GoogleTaskListsView* screen() const { return shownLists(gate); }
};

TEST(TasksScreen, ListsTasksAndATaskPageThatCompletesTheTaskEverywhere)
{
    TasksScreen s;
    // Showing the host in the constructor has already started the check, so no wait is needed
    // before reading it.
    ASSERT_EQ(s.connections.checks.size(), 1u);
    EXPECT_EQ(s.connections.checks[0].get<0>(), QStringLiteral("google"));
    s.connections.checks[0].answer(granting("tasks"));
    ASSERT_TRUE(waitUntil([&] { return s.screen() != nullptr; }));
    GoogleTaskListsView* screen = s.screen();
    ASSERT_EQ(s.google.listPages.size(), 1u);
    s.google.listPages[0].answer(
        {std::vector<NativeGoogleTaskList>{{"home", "My Tasks"}, {"work", "Work"}}, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return screen->collection() != nullptr; }));
    // With nothing chosen yet, the first list of the page is selected, and its tasks are requested
    // at once: "home" here.
    EXPECT_EQ(screen->chooserButton()->accessibleDescription(), QStringLiteral("My Tasks"));
    ASSERT_EQ(s.google.taskPages.size(), 1u);
    EXPECT_EQ(s.google.taskPages[0].get<0>(), QStringLiteral("home"));
    NativeGoogleTask child = googleTask("t2", Status::needsAction, QStringLiteral("Find the card"));
    child.parent = QStringLiteral("t1");
    s.google.taskPages[0].answer(
        {std::vector{googleTask("t1", Status::needsAction, QStringLiteral("Call")), child}, std::nullopt});
    GoogleTaskCollectionView* collection = screen->collection();
    // A child task gets a row of its own beside its parent, hence two rows for the two tasks.
    ASSERT_TRUE(waitUntil([&] { return collection->rows()->rowCount() == 2; }));
    EXPECT_EQ(s.recorder.outcomes, (std::vector<Outcome>{Outcome::ready}));

    // The child's page, then its parent's page, which shows the list's own control.
    const int childRow = taskRow(collection->rows(), QStringLiteral("Find the card"), false);
    ASSERT_GE(childRow, 0);
    // A click on the row opens the task's page.
    QTest::mouseClick(collection->list()->viewport(), Qt::LeftButton, {},
                      collection->list()->visualRect(childRow).center());
    ASSERT_EQ(screen->pages()->depth(), 2);
    auto* page = qobject_cast<GoogleTaskDetailView*>(screen->pages()->top());
    ASSERT_TRUE(page);
    // The page opens with the task the list already holds and still asks for a fresh copy, which
    // becomes taskReads[0].
    ASSERT_TRUE(waitUntil([&] { return s.google.taskReads.size() == 1; })) << "the page reads its task again";
    s.google.taskReads[0].answer(child);
    ASSERT_TRUE(page->parentLink()->isVisible());
    page->parentLink()->click();
    ASSERT_EQ(screen->pages()->depth(), 3);
    auto* parentPage = qobject_cast<GoogleParentTaskView*>(screen->pages()->top());
    ASSERT_TRUE(parentPage);
    // Three reads pile up along this path: 0 is the child's page, 1 is the parent page finding its
    // task by id, and 2 is the detail view inside it refreshing what it shows.
    ASSERT_TRUE(waitUntil([&] { return s.google.taskReads.size() == 2; }));
    EXPECT_EQ(s.google.taskReads[1].get<1>(), QStringLiteral("t1"));
    s.google.taskReads[1].answer(googleTask("t1", Status::needsAction, QStringLiteral("Call")));
    ASSERT_TRUE(waitUntil([&] { return parentPage->detail() != nullptr; }));
    // Both sides hold the same control object, not equal copies. That sharing is what carries a
    // status change on this page back to the list's rows.
    EXPECT_EQ(parentPage->detail()->model().control(), collection->model().find(QStringLiteral("t1")));

    // Completing the parent on its page: never optimistic, then the row moves to the completed group.
    GoogleTaskDetailView* parentDetail = parentPage->detail();
    ASSERT_TRUE(waitUntil([&] { return s.google.taskReads.size() == 3; }));
    s.google.taskReads[2].answer(googleTask("t1", Status::needsAction, QStringLiteral("Call")));
    ASSERT_TRUE(waitUntil([&] { return parentDetail->statusButton()->isEnabled(); }));
    parentDetail->statusButton()->click();
    ASSERT_EQ(s.google.statusChanges.size(), 1u);
    EXPECT_EQ(s.google.statusChanges[0].get<2>(), Status::completed);
    // The button stays disabled while the change is in flight, so a second click can't send
    // another change before the answer.
    EXPECT_FALSE(parentDetail->statusButton()->isEnabled());
    s.google.statusChanges[0].answer(googleTask("t1", Status::completed, QStringLiteral("Call")));
    ASSERT_TRUE(waitUntil([&] { return parentDetail->notice()->text() == QStringLiteral("Task completed."); }));
    // The answer moves the task from the open rows to a group whose count is part of its title. As
    // the group is collapsed, the task has no row at all, which is why both lookups below give -1.
    const int group = rowShowing(collection->rows(), RowKind::group, QStringLiteral("Completed (1)"));
    ASSERT_GE(group, 0);
    EXPECT_FALSE(collection->rows()->index(group).data(GoogleTaskRows::expandedRole).toBool());
    EXPECT_EQ(taskRow(collection->rows(), QStringLiteral("Call"), true), -1) << "the group starts collapsed";
    EXPECT_EQ(taskRow(collection->rows(), QStringLiteral("Call"), false), -1) << "no longer open";

    // Clicks each button that would show within the detail view, whichever layout is in use. The
    // single handoff expected below therefore also proves that just one of them was visible.
    for (AskQuibbButton* b : parentDetail->findChildren<AskQuibbButton*>())
        if (b->isVisibleTo(parentDetail))
            b->click();
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(s.asked[0].source->id, QStringLiteral("t1"));
    EXPECT_EQ(s.asked[0].source->listID, QStringLiteral("home"));
}

// The ranges a rows signal named, as "first-last" strings.
QStringList ranges(const QSignalSpy& spy)
{
    // Works for signals with at least two arguments. rowsInserted(parent, 29, 30) becomes "29-30",
    // and dataChanged from row 3 to row 3 becomes "3-3". modelReset carries no arguments, so its
    // spy is only counted, never passed here.
    QStringList out;
    for (const QList<QVariant>& call : spy) {
        // dataChanged names two indexes; rowsInserted and rowsRemoved a parent and two rows.
        const bool indexes = call.at(1).userType() == qMetaTypeId<QModelIndex>();
        const int first = indexes ? call.at(0).value<QModelIndex>().row() : call.at(1).toInt();
        const int last = indexes ? call.at(1).value<QModelIndex>().row() : call.at(2).toInt();
        out << QStringLiteral("%1-%2").arg(first).arg(last);
    }
    return out;
}

// Runs the event loop until the list has painted and paints nothing more.
void settle(const PaintedListView& list)
{
    // A failed assertion leaves only this helper, not the calling test, which goes on with its
    // next line.
    ASSERT_TRUE(waitUntil([&] { return list.rowPaints() > 0; }));
    // The count is above zero by now, so the first poll never matches this start value. At least
    // two polls in a row must see the same count.
    quint64 last = 0;
    ASSERT_TRUE(waitUntil([&] {
        const quint64 now = list.rowPaints();
        const bool still = now == last;
        last = now;
        return still;
    }));
}

// Follows the row numbers through a rename, a completion, an expansion and a second page. Each
// step depends on the rows the previous one left, so inserting a step shifts the numbers after it.
TEST(TasksScreen, EachChangeTouchesOnlyTheRowsItConcerns)
{
    FakeTasksClient client;
    std::optional<QString> session = QStringLiteral("tok");
    MiniAppSession miniApp(session, {});
    GoogleTaskCollectionView view(
        new TaskCollectionScreen(client, {"home", "My Tasks"}, QStringLiteral("tok"), [&] { return session; }), miniApp,
        {});
    view.resize(420, 600);
    view.show();
    ASSERT_EQ(client.taskPages.size(), 1u);
    std::vector<NativeGoogleTask> first;
    for (int i = 0; i < 30; ++i)
        first.push_back(googleTask(QStringLiteral("t%1").arg(i)));
    first[4].due = QStringLiteral("2025-03-14T00:00:00.000Z");
    // The token "p2" says more tasks follow, so a progress row is added after t0 to t29, at row
    // 30. It is the row that asks for the next page once it scrolls into view.
    client.taskPages[0].answer({first, QStringLiteral("p2")});
    GoogleTaskRows* rows = view.rows();
    PaintedListView* list = view.list();
    ASSERT_TRUE(waitUntil([&] { return rows->rowCount() == 31; })) << "thirty tasks and the progress row";
    EXPECT_EQ(rows->kind(30), RowKind::progress);
    EXPECT_GT(list->visualRect(4).height(), list->visualRect(3).height()) << "the scheduled date takes a line";
    EXPECT_EQ(client.taskPages.size(), 1u) << "the progress row is out of view";
    // Late paints of the first layout must be over before the counters are read below, or they
    // would be counted as part of the rename.
    settle(*list);

    // The spies start after the first fill, so they hold only the later, incremental changes. An
    // empty `reset` up to the search shows that no step rebuilt the model.
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);

    // A task's page read a new copy: its row alone is measured and painted again.
    const auto control = view.model().find(QStringLiteral("t3"));
    NativeGoogleTask renamed = control->task();
    renamed.title = QStringLiteral("Renamed");
    const quint64 measures = list->rowMeasures();
    const quint64 paints = list->rowPaints();
    // Passing the control's current revision marks the copy as based on its latest state, and the
    // assertion requires that it is accepted.
    ASSERT_TRUE(control->acceptFetched(renamed, control->revision()));
    EXPECT_EQ(ranges(changed), QStringList{"3-3"});
    // Measuring has happened by the time the call returns, while painting needs the event loop.
    // That is why only the paint count is settled first.
    EXPECT_EQ(list->rowMeasures(), measures + 1);
    settle(*list);
    EXPECT_EQ(list->rowPaints(), paints + 1);
    EXPECT_EQ(rows->index(3).data().toString(), QStringLiteral("Renamed"));

    // Completing a task on its page moves its row into the collapsed group once answered.
    rows->control(1)->toggleCompletion(view.model().list().id, view.model().token());
    ASSERT_EQ(client.statusChanges.size(), 1u);
    EXPECT_EQ(client.statusChanges[0].get<1>(), QStringLiteral("t1"));
    EXPECT_EQ(client.statusChanges[0].get<2>(), Status::completed);
    changed.clear();
    // Removing t1 at row 1 leaves 29 open tasks at rows 0 to 28 and the progress row at 29. The
    // new group goes in at 29 and pushes the progress row to 30.
    client.statusChanges[0].answer(googleTask(QStringLiteral("t1"), Status::completed));
    ASSERT_TRUE(waitUntil([&] { return removed.size() == 1; }));
    EXPECT_EQ(ranges(removed), QStringList{"1-1"});
    EXPECT_EQ(ranges(inserted), QStringList{"29-29"}) << "the group row, collapsed";
    EXPECT_EQ(rowShowing(rows, RowKind::group, QStringLiteral("Completed (1)")), 29);
    EXPECT_TRUE(reset.isEmpty());

    // Expanding the group adds its rows; a next page adds its own rows, and a task listed already
    // redraws where it is.
    inserted.clear();
    // Opening a group row expands it instead of showing a page. t1 appears at row 30, and the
    // progress row moves to 31.
    view.open(29);
    EXPECT_EQ(ranges(inserted), QStringList{"30-30"});
    EXPECT_EQ(taskRow(rows, QStringLiteral("t1"), true), 30);
    inserted.clear();
    changed.clear();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return client.taskPages.size() == 2; })) << "the progress row came into view";
    EXPECT_EQ(client.taskPages[1].get<1>(), QStringLiteral("p2"));
    std::vector<NativeGoogleTask> next{googleTask(QStringLiteral("t5"), Status::needsAction, QStringLiteral("Again")),
                                       googleTask(QStringLiteral("t30")), googleTask(QStringLiteral("t31")),
                                       googleTask(QStringLiteral("t32"), Status::completed)};
    // Worked through: t30 and t31 go in at 29 and 30, moving the group to 31 and t1 to 32. The
    // completed t32 follows at 33, which leaves the progress row at 34, where it is removed. t5
    // sits at row 4 since t1 left, and is updated there instead of being listed twice.
    client.taskPages[1].answer({next, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return !view.model().loading(); }));
    EXPECT_EQ(ranges(inserted), (QStringList{"29-30", "33-33"})) << "open rows before the group, completed at its end";
    EXPECT_TRUE(ranges(changed).contains(QStringLiteral("4-4"))) << "t5 in its place";
    EXPECT_EQ(rows->index(4).data().toString(), QStringLiteral("Again"));
    EXPECT_EQ(rowShowing(rows, RowKind::group, QStringLiteral("Completed (2)")), 31);
    // `removed` was not cleared since the completion, so its first entry is still t1 leaving the
    // open rows.
    EXPECT_EQ(ranges(removed), (QStringList{"1-1", "34-34"})) << "the progress row went with the last page";
    EXPECT_TRUE(reset.isEmpty());

    // A search rebuilds the rows.
    view.search()->setText(QStringLiteral("t3"));
    // The filter applies as the text is set, with no wait. It matches titles, so the task with id
    // t3 drops out because it is now "Renamed".
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(rows->rowCount(), 4) << "t30 and t31 open, the group and t32; t3 is now called otherwise";
}

TEST(TasksScreen, TheChooserMarksTheChosenListAndLoadsMoreListsAtItsEnd)
{
    TasksScreen s;
    s.connections.checks[0].answer(granting("tasks"));
    ASSERT_TRUE(waitUntil([&] { return s.screen() != nullptr; }));
    GoogleTaskListsView* screen = s.screen();
    s.google.listPages[0].answer(
        {std::vector<NativeGoogleTaskList>{{"home", "My Tasks"}, {"work", "Work"}}, QStringLiteral("p2")});
    ASSERT_TRUE(waitUntil([&] { return screen->collection() != nullptr; }));
    GoogleTaskListRows* rows = screen->chooserRows();
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    // Two lists and the progress row, which is there because the page came with a next token.
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_TRUE(rows->index(0).data(GoogleTaskRows::selectedRole).toBool());
    EXPECT_FALSE(rows->index(1).data(GoogleTaskRows::selectedRole).toBool());
    EXPECT_EQ(rows->kind(2), RowKind::progress);
    EXPECT_EQ(rows->index(2).data().toString(), QStringLiteral("Loading more lists…"));
    EXPECT_EQ(s.google.listPages.size(), 1u) << "nothing more while the chooser is closed";

    // Opened, the chooser shows its progress row, which loads the next page.
    screen->setChoosingList(true);
    ASSERT_TRUE(waitUntil([&] { return s.google.listPages.size() == 2; }));
    EXPECT_EQ(s.google.listPages[1].get<0>(), QStringLiteral("p2"));
    // "home" is repeated on purpose: a list already known must not be added again. Only "errands"
    // is inserted, at row 2, which moves the progress row to 3 before it is removed.
    s.google.listPages[1].answer(
        {std::vector<NativeGoogleTaskList>{{"home", "My Tasks"}, {"errands", "Errands"}}, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return !screen->model().loading(); }));
    EXPECT_EQ(ranges(inserted), QStringList{"2-2"}) << "the new list alone";
    EXPECT_EQ(ranges(removed), QStringList{"3-3"}) << "the last page took the progress row";
    EXPECT_EQ(rows->index(2).data().toString(), QStringLiteral("Errands"));

    // Choosing a list marks it, closes the chooser and shows its tasks.
    PaintedListView* list = screen->chooserList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(1).center());
    EXPECT_FALSE(screen->choosingList());
    EXPECT_EQ(screen->model().selectedList(), QStringLiteral("work"));
    EXPECT_TRUE(rows->index(1).data(GoogleTaskRows::selectedRole).toBool());
    EXPECT_FALSE(rows->index(0).data(GoogleTaskRows::selectedRole).toBool());
    // The first request, for "home", was made when the lists arrived and is never answered here.
    // Choosing another list doesn't have to wait for it.
    ASSERT_TRUE(waitUntil([&] { return s.google.taskPages.size() == 2; }));
    EXPECT_EQ(s.google.taskPages[1].get<0>(), QStringLiteral("work"));

    // Assistive technologies read the lists by title, the chosen one as selected.
    QAccessibleInterface* chooser = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(chooser);
    // The chooser is closed by now, yet its accessible children still follow the model, with child
    // n standing for row n.
    ASSERT_EQ(chooser->childCount(), 3);
    EXPECT_EQ(chooser->child(1)->text(QAccessible::Name), QStringLiteral("Work"));
    EXPECT_TRUE(chooser->child(1)->state().selected);
    EXPECT_FALSE(chooser->child(0)->state().selected);
}

TEST(TasksScreen, AFailedFirstLoadShowsTheNoticeAndReportsAnError)
{
    TasksScreen s;
    s.connections.checks[0].answer(granting("tasks"));
    ASSERT_TRUE(waitUntil([&] { return s.screen() != nullptr; }));
    s.google.listPages[0].failStatus(409);
    ASSERT_TRUE(waitUntil([&] { return s.screen()->model().error(); }));
    EXPECT_TRUE(s.screen()->notice()->isVisible());
    EXPECT_EQ(s.screen()->notice()->titleView()->text(), QStringLiteral("Task lists couldn’t refresh"));
    EXPECT_FALSE(s.screen()->chooserButton()->isVisible());
    // Exactly one outcome is expected: the failure is reported once, with no "ready" before or
    // after it.
    EXPECT_EQ(s.recorder.outcomes, (std::vector<Outcome>{Outcome::error}));
}

TEST(TasksScreen, TheListsAreReadAgainOnceEachTimeTheMiniAppComesBack)
{
    TasksScreen s;
    s.connections.checks[0].answer(granting("tasks"));
    ASSERT_TRUE(waitUntil([&] { return s.screen() != nullptr; }));
    ASSERT_EQ(s.google.listPages.size(), 1u) << "the first page reads as it shows";
    const NativeGoogleTaskPage<NativeGoogleTaskList> lists{std::vector<NativeGoogleTaskList>{{"home", "My Tasks"}},
                                                           std::nullopt};
    s.google.listPages[0].answer(lists);
    ASSERT_TRUE(waitUntil([&] { return s.screen()->model().loaded(); }));

    // `reads` is the total number of requests expected so far, counting the first load, so the two
    // rounds expect 2 and then 3.
    for (std::size_t reads = 2; reads <= 3; ++reads) {
        s.host.hide();
        s.host.show();
        ASSERT_TRUE(waitUntil([&] { return s.google.listPages.size() == reads; }));
        s.google.listPages.back().answer(lists);
        // The read must be finished before the next round hides the host, so each return starts
        // from an idle model. Processing events afterwards gives a queued extra read the chance to
        // show up in the count.
        ASSERT_TRUE(waitUntil([&] { return !s.screen()->model().loading(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(s.google.listPages.size(), reads) << "one read per return";
    }
}

TEST(TasksScreen, TheGateChecksAgainOnlyWhenTheApplicationReturnsToTheForeground)
{
    TasksScreen s;
    // The account is connected but lacks the "tasks" capability, so the gate finishes loading,
    // keeps its connect page and reports accessRequired.
    s.connections.checks[0].answer(granting("calendar"));
    ASSERT_TRUE(waitUntil([&] { return !s.gate->gate().loading(); }));
    EXPECT_EQ(s.gate->pageTitle()->text(), QStringLiteral("Connect Google Tasks"));
    EXPECT_EQ(s.recorder.outcomes, (std::vector<Outcome>{Outcome::accessRequired}));
    ApplicationForeground& app = ApplicationForeground::shared();
    app.announce(Qt::ApplicationInactive);
    EXPECT_EQ(s.connections.checks.size(), 1u) << "leaving starts nothing";
    app.announce(Qt::ApplicationActive);
    // The second announcement changes nothing, as the application is already active. Only the step
    // from inactive to active counts as a return, and the check starts within the call, so no wait
    // is needed.
    app.announce(Qt::ApplicationActive);
    ASSERT_EQ(s.connections.checks.size(), 2u) << "one check per return";
    s.connections.checks[1].answer(granting("tasks"));
    ASSERT_TRUE(waitUntil([&] { return s.screen() != nullptr; }));
    // An empty page with no next token still counts as a finished load: the model becomes loaded
    // although there is no list to choose.
    s.google.listPages.at(0).answer({});
    ASSERT_TRUE(waitUntil([&] { return s.screen()->model().loaded(); }));
}

class TasksAtTheStandIn : public StandInFixture {
protected:
    void SetUp() override
    {
        // Has to run first: `baseUrl` and `server`, used below, come from the base fixture. The
        // connection is stored before a test builds the screen, so the gate's first check already
        // finds it.
        StandInFixture::SetUp();
        client = std::make_unique<APIClient>(baseUrl);
        connectionsAPI = std::make_unique<ConnectionsAPI>(*client);
        google = std::make_unique<GoogleCommunicationAPI>(*client);
        token = server->accounts().signIn(QStringLiteral("+15550142"));
        user = *server->accounts().userForToken(token);
        server->module<standin::ConnectionsModule>().setConnection(
            user, QStringLiteral("google"),
            QJsonObject{{"status", "connected"}, {"capabilities", QJsonArray{"tasks", "gmail", "calendar"}}});
    }

    // Declared before the two APIs that are built on it, so it is destroyed after them.
    std::unique_ptr<APIClient> client;
    std::unique_ptr<ConnectionsAPI> connectionsAPI;
    std::unique_ptr<GoogleCommunicationAPI> google;
    QString token;
    QUuid user;
};

TEST_F(TasksAtTheStandIn, TickingATaskChangesTheStoredCopyAndAFailedChangeAsksForACheck)
{
    // Declared before `root` so that it outlives the widgets, whose callback holds it by
    // reference.
    std::optional<QString> session = token;
    std::unique_ptr<QWidget> root(GoogleFeature::tasks(
        {connectionsAPI.get(), google.get(), nullptr, nullptr, [&] { return session; }, {}, {}}, nullptr));
    auto* gate = static_cast<GoogleConnectionGateView*>(root.get());
    root->resize(500, 900);
    root->show();
    ASSERT_TRUE(waitUntil([&] { return shownLists(gate) != nullptr; }));
    GoogleTaskListsView* screen = shownLists(gate);
    ASSERT_TRUE(waitUntil([&] { return screen->collection() && screen->collection()->rows()->rowCount() > 0; }));
    GoogleTaskCollectionView* collection = screen->collection();
    const int row = taskRow(collection->rows(), QStringLiteral("Call the dentist"), false);
    ASSERT_GE(row, 0);
    // Opens the task by row, the path a click takes in the list, without depending on the row's
    // position on screen.
    collection->open(row);
    auto* page = qobject_cast<GoogleTaskDetailView*>(screen->pages()->top());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->statusButton()->isEnabled(); }));
    page->statusButton()->click();
    ASSERT_TRUE(waitUntil([&] { return page->notice()->text() == QStringLiteral("Task completed."); }));
    // Reads the server's own copy, so this proves the change was stored and not merely shown on
    // the page.
    auto& module = server->module<standin::GoogleModule>();
    EXPECT_EQ(module.task(user, QStringLiteral("list-home"), QStringLiteral("t1")).value(u"status"),
              QStringLiteral("completed"));

    // Makes the next change of this task fail. The task is completed by now, so the click below
    // tries to reopen it.
    server->script("PATCH", QStringLiteral("/api/v1/connections/google/tasks/lists/list-home/tasks/t1"),
                   standin::Scripted{500, "{}", {}, 0, false, 1});
    page->statusButton()->click();
    ASSERT_TRUE(waitUntil([&] { return page->notice()->text() == QStringLiteral("Change unconfirmed."); }));
    // After a failed change the page can't know whether the server applied it. The status button
    // therefore stays disabled and the check button is offered, which reads the task again to find
    // out.
    EXPECT_FALSE(page->statusButton()->isEnabled());
    ASSERT_TRUE(page->checkButton()->isVisible());
    page->checkButton()->click();
    ASSERT_TRUE(waitUntil([&] { return page->notice()->text() == QStringLiteral("Status checked."); }));
    EXPECT_FALSE(page->checkButton()->isVisible());
    EXPECT_EQ(page->model().stateText(), QStringLiteral("Completed")) << "the stored copy, which the failure left";
}

} // namespace
} // namespace tessary::test

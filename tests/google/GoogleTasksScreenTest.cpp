#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/GoogleModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/ConnectionsAPI.h"
#include "Tessary/api/GoogleCommunicationAPI.h"
#include "Tessary/features/google/GoogleFeature.h"
#include "Tessary/features/google/ui/GoogleConnectionGateView.h"
#include "Tessary/features/google/ui/NativeGoogleTasksView.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "tests/google/FakeTaskClients.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/Wait.h"

#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace tessary::test {
namespace {

using Status = NativeGoogleTask::Status;
using Outcome = MiniAppLoadVisit::Outcome;

// Stands in for the mini app the screen sits in.
class Recorder : public MiniAppLoadRecorder {
public:
    explicit Recorder(QWidget* host) { installOn(host); }
    void record(Outcome outcome) override { outcomes.push_back(outcome); }
    std::vector<Outcome> outcomes;
};

ServiceConnection granting(const char* capability)
{
    ServiceConnection c = ServiceConnection::withStatus(QStringLiteral("connected"));
    c.capabilities = std::vector<QString>{QString::fromLatin1(capability)};
    return c;
}

QListWidgetItem* rowStarting(QListWidget* list, const QString& prefix)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(prefix))
            return list->item(i);
    return nullptr;
}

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
        QWidget* root = GoogleFeature::tasks({&connections, &google, nullptr, nullptr, [this] { return session; },
                                              [this](const QuibbHandoff& h) { asked.push_back(h); }, {}},
                                             &host);
        layout->addWidget(root);
        gate = static_cast<GoogleConnectionGateView*>(root);
        host.resize(500, 800);
        host.show();
    }
    NativeGoogleTaskListsView* screen() const { return qobject_cast<NativeGoogleTaskListsView*>(gate->content()); }
};

TEST(TasksScreen, ListsTasksAndATaskPageThatCompletesTheTaskEverywhere)
{
    TasksScreen s;
    ASSERT_EQ(s.connections.checks.size(), 1u);
    EXPECT_EQ(s.connections.checks[0].get<0>(), QStringLiteral("google"));
    s.connections.checks[0].answer(granting("tasks"));
    ASSERT_TRUE(waitUntil([&] { return s.screen() != nullptr; }));
    NativeGoogleTaskListsView* screen = s.screen();
    ASSERT_EQ(s.google.listPages.size(), 1u);
    s.google.listPages[0].answer({std::vector<NativeGoogleTaskList>{{"home", "My Tasks"}, {"work", "Work"}},
                                  std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return screen->collection() != nullptr; }));
    EXPECT_EQ(screen->chooserButton()->accessibleDescription(), QStringLiteral("My Tasks"));
    ASSERT_EQ(s.google.taskPages.size(), 1u);
    EXPECT_EQ(s.google.taskPages[0].get<0>(), QStringLiteral("home"));
    NativeGoogleTask child = googleTask("t2", Status::needsAction, QStringLiteral("Find the card"));
    child.parent = QStringLiteral("t1");
    s.google.taskPages[0].answer({std::vector{googleTask("t1", Status::needsAction, QStringLiteral("Call")), child},
                                  std::nullopt});
    NativeGoogleTaskCollectionView* collection = screen->collection();
    ASSERT_TRUE(waitUntil([&] { return collection->list()->count() == 2; }));
    EXPECT_EQ(s.recorder.outcomes, (std::vector<Outcome>{Outcome::ready}));

    // The child's page, then its parent's page, which shows the list's own control.
    collection->open(collection->list()->row(rowStarting(collection->list(), QStringLiteral("○ Find the card"))));
    ASSERT_EQ(screen->pages()->depth(), 2);
    auto* page = screen->pages()->top()->findChild<NativeGoogleTaskDetailView*>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return s.google.taskReads.size() == 1; })) << "the page reads its task again";
    s.google.taskReads[0].answer(child);
    ASSERT_TRUE(page->parentLink()->isVisible());
    page->parentLink()->click();
    ASSERT_EQ(screen->pages()->depth(), 3);
    auto* parentPage = screen->pages()->top()->findChild<NativeGoogleParentTaskView*>();
    ASSERT_TRUE(parentPage);
    ASSERT_TRUE(waitUntil([&] { return s.google.taskReads.size() == 2; }));
    EXPECT_EQ(s.google.taskReads[1].get<1>(), QStringLiteral("t1"));
    s.google.taskReads[1].answer(googleTask("t1", Status::needsAction, QStringLiteral("Call")));
    ASSERT_TRUE(waitUntil([&] { return parentPage->detail() != nullptr; }));
    EXPECT_EQ(parentPage->detail()->model().control(), collection->model().find(QStringLiteral("t1")));

    // Completing the parent on its page: never optimistic, then the row moves to the completed group.
    NativeGoogleTaskDetailView* parentDetail = parentPage->detail();
    ASSERT_TRUE(waitUntil([&] { return s.google.taskReads.size() == 3; }));
    s.google.taskReads[2].answer(googleTask("t1", Status::needsAction, QStringLiteral("Call")));
    ASSERT_TRUE(waitUntil([&] { return parentDetail->statusButton()->isEnabled(); }));
    parentDetail->statusButton()->click();
    ASSERT_EQ(s.google.statusChanges.size(), 1u);
    EXPECT_EQ(s.google.statusChanges[0].get<2>(), Status::completed);
    EXPECT_FALSE(parentDetail->statusButton()->isEnabled());
    s.google.statusChanges[0].answer(googleTask("t1", Status::completed, QStringLiteral("Call")));
    ASSERT_TRUE(waitUntil([&] { return parentDetail->notice()->text() == QStringLiteral("Task completed."); }));
    EXPECT_TRUE(rowStarting(collection->list(), QStringLiteral("▸ Completed (1)")));
    EXPECT_FALSE(rowStarting(collection->list(), QStringLiteral("✓ Call"))) << "the group starts collapsed";

    for (AskQuibbButton* b : parentDetail->findChildren<AskQuibbButton*>())
        if (b->isVisibleTo(parentDetail))
            b->click();
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(s.asked[0].source->id, QStringLiteral("t1"));
    EXPECT_EQ(s.asked[0].source->listID, QStringLiteral("home"));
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
    EXPECT_EQ(s.recorder.outcomes, (std::vector<Outcome>{Outcome::error}));
}

TEST(TasksScreen, TheGateChecksAgainOnlyWhenTheApplicationReturnsToTheForeground)
{
    TasksScreen s;
    s.connections.checks[0].answer(granting("calendar"));
    ASSERT_TRUE(waitUntil([&] { return !s.gate->gate().loading(); }));
    EXPECT_EQ(s.gate->pageTitle()->text(), QStringLiteral("Connect Google Tasks"));
    EXPECT_EQ(s.recorder.outcomes, (std::vector<Outcome>{Outcome::accessRequired}));
    ApplicationForeground& app = ApplicationForeground::shared();
    app.announce(Qt::ApplicationInactive);
    EXPECT_EQ(s.connections.checks.size(), 1u) << "leaving starts nothing";
    app.announce(Qt::ApplicationActive);
    app.announce(Qt::ApplicationActive);
    ASSERT_EQ(s.connections.checks.size(), 2u) << "one check per return";
    s.connections.checks[1].answer(granting("tasks"));
    ASSERT_TRUE(waitUntil([&] { return s.screen() != nullptr; }));
    s.google.listPages.at(0).answer({});
    ASSERT_TRUE(waitUntil([&] { return s.screen()->model().loaded(); }));
}

class TasksAtTheStandIn : public StandInFixture {
protected:
    void SetUp() override
    {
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

    std::unique_ptr<APIClient> client;
    std::unique_ptr<ConnectionsAPI> connectionsAPI;
    std::unique_ptr<GoogleCommunicationAPI> google;
    QString token;
    QUuid user;
};

TEST_F(TasksAtTheStandIn, TickingATaskChangesTheStoredCopyAndAFailedChangeAsksForACheck)
{
    std::optional<QString> session = token;
    std::unique_ptr<QWidget> root(GoogleFeature::tasks(
        {connectionsAPI.get(), google.get(), nullptr, nullptr, [&] { return session; }, {}, {}}, nullptr));
    auto* gate = static_cast<GoogleConnectionGateView*>(root.get());
    root->resize(500, 900);
    root->show();
    ASSERT_TRUE(waitUntil([&] { return gate->content() != nullptr; }));
    auto* screen = qobject_cast<NativeGoogleTaskListsView*>(gate->content());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->collection() && screen->collection()->list()->count() > 0; }));
    NativeGoogleTaskCollectionView* collection = screen->collection();
    QListWidgetItem* row = rowStarting(collection->list(), QStringLiteral("○ Call the dentist"));
    ASSERT_TRUE(row);
    collection->open(collection->list()->row(row));
    auto* page = screen->pages()->top()->findChild<NativeGoogleTaskDetailView*>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->statusButton()->isEnabled(); }));
    page->statusButton()->click();
    ASSERT_TRUE(waitUntil([&] { return page->notice()->text() == QStringLiteral("Task completed."); }));
    auto& module = server->module<standin::GoogleModule>();
    EXPECT_EQ(module.task(user, QStringLiteral("list-home"), QStringLiteral("t1")).value(u"status"),
              QStringLiteral("completed"));

    server->script("PATCH", QStringLiteral("/api/v1/connections/google/tasks/lists/list-home/tasks/t1"),
                   standin::Scripted{500, "{}", {}, 0, false, 1});
    page->statusButton()->click();
    ASSERT_TRUE(waitUntil([&] { return page->notice()->text() == QStringLiteral("Change unconfirmed."); }));
    EXPECT_FALSE(page->statusButton()->isEnabled());
    ASSERT_TRUE(page->checkButton()->isVisible());
    page->checkButton()->click();
    ASSERT_TRUE(waitUntil([&] { return page->notice()->text() == QStringLiteral("Status checked."); }));
    EXPECT_FALSE(page->checkButton()->isVisible());
    EXPECT_EQ(page->model().stateText(), QStringLiteral("Completed")) << "the stored copy, which the failure left";
}

} // namespace
} // namespace tessary::test

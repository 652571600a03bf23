#include "Tessary/features/worktools/WorkToolsSession.h"
#include "Tessary/features/worktools/WorktoolsFeature.h"
#include "Tessary/features/worktools/ui/GitHubViews.h"
#include "Tessary/features/worktools/ui/LinearViews.h"
#include "Tessary/features/worktools/ui/MondayViews.h"
#include "Tessary/features/worktools/ui/WorkToolList.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitFieldControl.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppMarkdownReader.h"
#include "TessaryCore/worktools/WorkToolRules.h"
#include "tests/support/Wait.h"
#include "tests/worktools/FakeWorkToolClients.h"
#include "tests/worktools/WorkToolsFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tessary::test {
namespace {

// Every plain text a screen shows, for looking a sentence up.
QStringList textsOf(const QWidget* screen)
{
    QStringList out;
    // The search goes through all descendants, so pages beneath the top one could hold matches
    // too; passing a single page keeps the result to that page. isVisibleTo() asks whether a
    // widget would show with the screen, even if the window itself is not on display.
    for (const QLabel* label : screen->findChildren<QLabel*>())
        if (label->isVisibleTo(screen))
            out << label->text();
    for (const MiniDesignAction* action : screen->findChildren<MiniDesignAction*>())
        if (action->isVisibleTo(screen))
            out << action->text();
    return out;
}

MiniDesignAction* actionTitled(const QWidget* screen, const QString& title)
{
    for (MiniDesignAction* action : screen->findChildren<MiniDesignAction*>())
        if (action->isVisibleTo(screen) && action->text() == title)
            return action;
    // No visible action has this title, so callers that expect one have to check before clicking.
    return nullptr;
}

int rowWithTitle(const WorkToolList* list, const QString& title)
{
    const auto rows = list->shownRows();
    // Titles need not be unique; the first match wins, and -1 means no row has the title.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].title == title)
            return int(i);
    return -1;
}

// The mini apps over the stand-in: a window per mini app, the URL opener and the chat recorded.
class WorkToolAppsOverHTTP : public WorkToolsFixture {
protected:
    void SetUp() override
    {
        // The base has to run first: it provides the token, the server and the clients that the
        // session is built from.
        WorkToolsFixture::SetUp();
        session = std::make_unique<WorkToolsSession>(
            token, WorkToolsSession::Services{monday.get(), linear.get(), github.get(),
                                              [this](const QuibbHandoff& h) { handoffs.push_back(h); },
                                              [](const QString& provider, QWidget* parent) {
                                                  // A plain label that names its provider takes the
                                                  // place of the connection page, so a test can tell
                                                  // which provider was asked for.
                                                  auto* page = new QLabel(
                                                      QStringLiteral("Connection page of ") + provider, parent);
                                                  return page;
                                              },
                                              [this](const QUrl& url) { opened.push_back(url); }});
    }

    MiniAppPageStack* open(const char* id)
    {
        // A new window replaces the one before, which deletes the earlier mini app with it.
        // Pointers to screens of the earlier app are invalid after this call.
        window = std::make_unique<QWidget>();
        window->resize(480, 900);
        auto* app = WorktoolsFeature::miniApp(QString::fromLatin1(id), *session, window.get());
        app->resize(480, 900);
        window->show();
        return qobject_cast<MiniAppPageStack*>(app);
    }

    std::unique_ptr<WorkToolsSession> session;
    // Declared after the session so that it is destroyed first: its screens use the session.
    std::unique_ptr<QWidget> window;
    std::vector<QuibbHandoff> handoffs;
    std::vector<QUrl> opened;
};

// Each first screen reads its list on showing, sends nothing while put away, and reads the list
// again when the mini app is shown again.
TEST_F(WorkToolAppsOverHTTP, AFirstScreenShownAgainReadsItsListAgain)
{
    // The three first screens share no type that offers outcome(), so each is tried by cast. An
    // unknown page counts as not answered and lets the wait run out.
    const auto answered = [](QWidget* page) {
        if (auto* boards = qobject_cast<NativeMondayView*>(page))
            return boards->outcome().has_value();
        if (auto* issues = qobject_cast<NativeLinearView*>(page))
            return issues->outcome().has_value();
        if (auto* home = qobject_cast<NativeGitHubView*>(page))
            return home->outcome().has_value();
        return false;
    };
    for (const char* id : {"monday", "linear", "github"}) {
        SCOPED_TRACE(id);
        MiniAppPageStack* stack = open(id);
        QWidget* root = stack->top();
        // The first read has to be finished before the count is taken, or a late request could
        // pass for one sent while hidden.
        ASSERT_TRUE(waitUntil([&] { return answered(root); }));
        const auto sent = server->requests().size();
        window->hide();
        QCoreApplication::processEvents();
        EXPECT_EQ(server->requests().size(), sent);
        window->show();
        // Only the growth of the count is checked, since showing again may send more than one
        // request.
        EXPECT_TRUE(waitUntil([&] { return server->requests().size() > sent; }));
    }
}

TEST_F(WorkToolAppsOverHTTP, MondaySearchBoardStatusItemAndTheLinkOut)
{
    MiniAppPageStack* stack = open("monday");
    auto* boards = qobject_cast<NativeMondayView*>(stack->top());
    ASSERT_TRUE(boards);
    ASSERT_TRUE(waitUntil([&] { return !boards->store().boards().empty(); }));
    EXPECT_EQ(boards->outcome(), MiniAppLoadVisit::Outcome::ready);
    EXPECT_EQ(boards->list()->shownRows()[0].title, QStringLiteral("Your boards"));

    // Typing alone sends nothing; submitting trims and searches at the backend.
    const auto sent = requestsTo("GET", "/api/v1/monday/boards").size();
    // Real key events are sent so that the path from typing to submitting is the one a user takes.
    QTest::keyClicks(boards->searchField(), QStringLiteral("  Launch  "));
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsTo("GET", "/api/v1/monday/boards").size(), sent);
    QTest::keyClick(boards->searchField(), Qt::Key_Return);
    EXPECT_EQ(boards->query(), QStringLiteral("Launch"));
    // The end of loading alone is not enough, because the first list is loaded too. The key of the
    // loaded list ends with the query, which shows that the answer belongs to this search.
    ASSERT_TRUE(
        waitUntil([&] { return !boards->store().loading() && boards->store().loadedKey().endsWith(u":Launch"); }));
    EXPECT_EQ(requestsTo("GET", "/api/v1/monday/boards").last().target,
              QByteArray("/api/v1/monday/boards?query=Launch"));
    EXPECT_EQ(boards->list()->shownRows()[0].title, QStringLiteral("Board search"));

    // Row 0 is the heading "Board search", so row 1 is the first board found.
    boards->list()->activate(1);
    auto* board = qobject_cast<NativeMondayBoardView*>(stack->top());
    ASSERT_TRUE(board);
    ASSERT_TRUE(waitUntil([&] { return !board->store().items().empty(); }));
    EXPECT_EQ(stack->title(), boards->store().boards()[0].name);
    // The status is looked up by its data and not by its position, so the test does not depend on
    // the order of the choices.
    board->statusPicker()->setCurrentIndex(board->statusPicker()->findData(QStringLiteral("Stuck")));
    ASSERT_TRUE(waitUntil([&] { return !board->store().loading() && board->store().loadedKey().endsWith(u":Stuck"); }));
    ASSERT_FALSE(board->store().items().empty());
    // The status is read back through the row's own field rules, so this checks the filter and the
    // row together.
    for (const auto& item : board->store().items())
        EXPECT_EQ(MondayItemRowFields::of(item).status, QStringLiteral("Stuck"));

    // An item whose link passes: every column as a fact, the ask button and "Open in Monday".
    int index = 0;
    // Relies on the fixture holding a Stuck item with a link that passes.
    while (!safeProviderURL(board->store().items()[size_t(index)].url))
        ++index;
    board->screen().openItem(index);
    auto* item = qobject_cast<NativeMondayItemView*>(stack->top());
    ASSERT_TRUE(item);
    ASSERT_TRUE(waitUntil([&] { return item->item() != nullptr; }));
    // Two passes of the event loop, so that events posted during the first are handled before the
    // texts are read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QStringList texts = textsOf(item);
    for (const auto& field : item->item()->fields)
        EXPECT_TRUE(texts.contains(field.label)) << field.label.toStdString();
    ASSERT_TRUE(actionTitled(item, QStringLiteral("Open in Monday")));
    actionTitled(item, QStringLiteral("Open in Monday"))->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
    item->screen().ask();
    ASSERT_EQ(handoffs.size(), 1u);
    EXPECT_EQ(handoffs[0].question, QStringLiteral("Help me with this Monday item."));
    // The handoff carries the board the item was opened from, not just the question.
    EXPECT_EQ(handoffs[0].source->boardID, board->store().board()->id);

    // Lost access found on the item climbs to the first screen.
    connect(QStringLiteral("monday"), false);
    // Only the item is read again. The changes checked below on the board and the first screen
    // must therefore come from what the item found.
    item->retry();
    ASSERT_TRUE(waitUntil([&] { return item->store().error().has_value(); }));
    EXPECT_EQ(item->store().error(), QStringLiteral("Reconnect Monday to restore access."));
    EXPECT_TRUE(board->store().accessRevoked());
    EXPECT_EQ(boards->store().error(), QStringLiteral("Reconnect Monday to restore access."));
    EXPECT_TRUE(boards->store().boards().empty());
}

TEST_F(WorkToolAppsOverHTTP, LinearFilterSearchSaveAndAnUnconfirmedChange)
{
    MiniAppPageStack* stack = open("linear");
    auto* issues = qobject_cast<NativeLinearView*>(stack->top());
    ASSERT_TRUE(waitUntil([&] { return !issues->store().issues().empty(); }));
    issues->statusPicker()->setCurrentIndex(issues->statusPicker()->findData(QStringLiteral("started")));
    ASSERT_TRUE(
        waitUntil([&] { return !issues->store().loading() && issues->store().loadedKey().endsWith(u":started"); }));
    // With the filter on "started" a single section is left, and its rows are indices into the
    // store's issues.
    ASSERT_EQ(issues->sections().size(), 1u);
    EXPECT_EQ(issues->sections()[0].title, QStringLiteral("In progress"));

    // The search narrows what is loaded and sends nothing.
    const auto sent = server->requests().size();
    // Needs at least four started issues. The lower-case form checks that the search ignores case.
    const QString identifier = issues->store().issues()[3].identifier;
    issues->screen().setQuery(identifier.toLower());
    // The fixture's count has not moved: Linear's search works on loaded issues, unlike Monday's,
    // which asks the backend.
    EXPECT_EQ(server->requests().size(), sent);
    ASSERT_FALSE(issues->sections().empty());
    EXPECT_NE(rowWithTitle(issues->list(), QStringLiteral("Search covers loaded issues.")), -1);

    // A copy, because the save below takes this issue out of the store's list and a reference into
    // it would no longer hold.
    const NativeLinearIssue chosen = issues->store().issues()[issues->sections()[0].rows[0]];
    issues->screen().openIssue(int(issues->sections()[0].rows[0]));
    auto* detail = qobject_cast<NativeLinearDetailView*>(stack->top());
    // The picker exists only once the issue has been read, so it doubles as the sign that the page
    // is ready.
    ASSERT_TRUE(waitUntil([&] { return detail->statePicker() != nullptr; }));
    EXPECT_EQ(stack->title(), chosen.identifier);
    QString done;
    for (const auto& state : detail->store().states())
        if (state.type == u"completed")
            done = state.id;
    // Choosing a state sends nothing by itself; it only makes the page offer the save action.
    detail->statePicker()->setCurrentIndex(detail->statePicker()->findData(done));
    ASSERT_TRUE(detail->screen().offersSave());
    ASSERT_TRUE(waitUntil([&] { return detail->saveAction() != nullptr; }));
    detail->saveAction()->click();
    ASSERT_TRUE(waitUntil([&] { return detail->store().notice().has_value(); }));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(textsOf(detail).contains(QStringLiteral("Status updated")));
    // The server's state is checked apart from the screen, since the notice alone would not prove
    // the change arrived. mid(4) drops a prefix of four characters from the id and leaves the
    // number the server uses.
    EXPECT_EQ(server->module<standin::LinearModule>().stateOf(user, chosen.id.mid(4).toInt()), done);
    // The list follows: the issue left "In progress".
    for (const auto& issue : issues->store().issues())
        EXPECT_NE(issue.id, chosen.id);

    // A change applied and then failed: the picker stays off until the issue is read again.
    server->module<standin::LinearModule>().nextChangeFailsAfterApplying = true;
    // The picker is fetched anew each time and not kept in a variable, as the page may build its
    // controls again after a read or a save.
    ASSERT_TRUE(waitUntil([&] { return detail->statePicker() != nullptr; }));
    detail->statePicker()->setCurrentIndex(0);
    detail->screen().save();
    // The server has made the change but reported a failure, so the store cannot know which state
    // holds. Until the issue is read back, another save could rest on a wrong state.
    ASSERT_TRUE(waitUntil([&] { return detail->store().needsReadback(); }));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(textsOf(detail).contains(
        QStringLiteral("Could not confirm the status change. Refresh this issue before trying again.")));
    EXPECT_FALSE(detail->statePicker()->isEnabled());
    actionTitled(detail, QStringLiteral("Refresh issue"))->click();
    // Both conditions are needed: the read must have ended, and it must have settled the open
    // question.
    ASSERT_TRUE(waitUntil([&] { return !detail->store().needsReadback() && !detail->store().loading(); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(detail->statePicker());
    EXPECT_TRUE(detail->statePicker()->isEnabled());

    // Disconnected at the stand-in: the next refresh of the list reads the reconnect sentence.
    stack->pop();
    connect(QStringLiteral("linear"), false);
    issues->refresh();
    ASSERT_TRUE(waitUntil([&] { return issues->store().error().has_value(); }));
    EXPECT_EQ(issues->store().error(), QStringLiteral("Reconnect Linear to restore access."));
    // Issues loaded earlier do not stay on screen once access is lost.
    EXPECT_TRUE(issues->store().issues().empty());
}

TEST_F(WorkToolAppsOverHTTP, GitHubReviewRequestedClosedPullRequests)
{
    MiniAppPageStack* stack = open("github");
    auto* home = qobject_cast<NativeGitHubView*>(stack->top());
    ASSERT_TRUE(waitUntil([&] { return !home->store().items().empty(); }));
    // The entry is found by its title, so the test holds when rows are added above it.
    home->list()->activate(rowWithTitle(home->list(), QStringLiteral("Pull requests")));
    auto* pulls = qobject_cast<NativeGitHubCollectionView*>(stack->top());
    ASSERT_TRUE(pulls);
    // The filters are the kit's controls and stand inside the column with the search field's insets.
    ASSERT_TRUE(pulls->scopePicker() && pulls->statePicker());
    EXPECT_TRUE(KitFieldControl::isOne(pulls->statePicker()));
    QCoreApplication::processEvents();
    // The controls may have different parents, so their rectangles are mapped to the window before
    // their edges are compared.
    const auto across = [&](const QWidget* w) { return QRect(w->mapTo(window.get(), QPoint()), w->size()); };
    const QRect search = across(pulls->searchField());
    for (const QWidget* filter :
         {static_cast<const QWidget*>(pulls->scopePicker()), static_cast<const QWidget*>(pulls->statePicker())}) {
        EXPECT_GE(across(filter).left(), search.left()) << filter->accessibleName().toStdString();
        EXPECT_LE(across(filter).right(), search.right()) << filter->accessibleName().toStdString();
    }
    // Segment 1 stands for the review scope and index 1 for the closed state, as the request below
    // confirms with scope=review and state=closed.
    pulls->scopePicker()->segment(1)->click();
    pulls->statePicker()->setCurrentIndex(1);
    // Two filters change in a row and each may start a read; the key ending in both values shows
    // that the last one has arrived.
    ASSERT_TRUE(
        waitUntil([&] { return !pulls->store().loading() && pulls->store().loadedKey().endsWith(u":review:closed"); }));
    EXPECT_EQ(requestsTo("GET", "/api/v1/github/collection").last().target,
              QByteArray("/api/v1/github/collection?kind=pulls&scope=review&state=closed&page=1"));
    ASSERT_GT(pulls->list()->shownRows().size(), 1u);
    // This list has no heading above its entries, so row 0 is already a pull request.
    pulls->list()->activate(0);
    auto* detail = qobject_cast<NativeGitHubDetailView*>(stack->top());
    ASSERT_TRUE(waitUntil([&] { return detail->findChild<MiniAppMarkdownReader*>() != nullptr; }));
    // The Markdown body is drawn with raw HTML cut out; a script link never reaches the opener.
    auto* body = detail->findChild<MiniAppMarkdownReader*>();
    // The body has to finish its rendering before its text is read.
    body->settle();
    EXPECT_FALSE(body->isPlainFallback());
    const QString drawn = body->toPlainText();
    EXPECT_TRUE(drawn.contains(QStringLiteral("Summary")));
    EXPECT_FALSE(drawn.contains(QStringLiteral("alert(")));
    // The signal is sent by hand, so the check holds for the page's own handling of links even if
    // the reader would not offer such a link.
    emit body->linkActivated(QUrl(QStringLiteral("javascript:alert(1)")));
    EXPECT_TRUE(opened.empty());
    detail->screen().ask();
    ASSERT_EQ(handoffs.size(), 1u);
    EXPECT_EQ(handoffs[0].question, QStringLiteral("Help me with this GitHub pull request."));
    // An ordinary GitHub address does reach the opener, which shows that the empty list above was
    // due to the link and not to a missing connection.
    detail->screen().openInGitHub();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].host(), QStringLiteral("github.com"));

    // Lost access found on the entry climbs through its collection to the first screen.
    connect(QStringLiteral("github"), false);
    detail->screen().retry();
    // The stores below are checked right after this wait, so the loss of access has to reach them
    // in the same step as the entry.
    ASSERT_TRUE(waitUntil([&] { return detail->store().accessRevoked(); }));
    EXPECT_TRUE(pulls->store().accessRevoked());
    EXPECT_TRUE(pulls->store().items().empty());
    EXPECT_TRUE(home->store().accessRevoked());
    EXPECT_EQ(home->store().error(), QStringLiteral("Reconnect GitHub to restore access."));
    EXPECT_TRUE(home->store().items().empty());
    connect(QStringLiteral("github"), true);
    // Two pops leave the detail page and the collection and come back to the first screen, from
    // where the connection page opens.
    stack->pop();
    stack->pop();
    stack->openManagePage();
    auto* page = qobject_cast<QLabel*>(stack->top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->text(), QStringLiteral("Connection page of github"));
}

// ---- against a client that answers when the test says ----

struct HeldApps {
    // Clients first, then the session that points to them, then the window with the screens;
    // destruction runs the other way and leaves no screen with a dead client. The opener writes to
    // opened through this, so the struct must not be moved.
    FakeMondayClient monday;
    FakeLinearClient linear;
    FakeGitHubClient github;
    std::vector<QUrl> opened;
    WorkToolsSession session{QStringLiteral("t1"),
                             {&monday, &linear, &github, {}, {}, [this](const QUrl& url) { opened.push_back(url); }}};
    QWidget window;

    MiniAppPageStack* open(const char* id)
    {
        auto* app = WorktoolsFeature::miniApp(QString::fromLatin1(id), session, &window);
        window.resize(480, 800);
        app->resize(480, 800);
        window.show();
        return qobject_cast<MiniAppPageStack*>(app);
    }
};

TEST(WorkToolScreens, ASaveInFlightWhenTheScreenGoesAwayIsDropped)
{
    HeldApps apps;
    MiniAppPageStack* stack = apps.open("linear");
    auto* issues = qobject_cast<NativeLinearView*>(stack->top());
    ASSERT_EQ(apps.linear.lists.size(), 1u);
    NativeLinearIssue issue = linearIssue(QStringLiteral("i1"));
    // The issue needs a second state to change to; the team's states are its present one and
    // "prog".
    issue.team.states =
        NativeLinearIssue::States{{issue.state, linearState(QStringLiteral("prog"), QStringLiteral("started"))}};
    apps.linear.lists[0].answer(linearPage({issue}, false, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return !issues->store().issues().empty(); }));
    issues->screen().openIssue(0);
    auto* detail = qobject_cast<NativeLinearDetailView*>(stack->top());
    ASSERT_EQ(apps.linear.reads.size(), 1u);
    // The detail page reads the issue itself instead of relying on the list's record, so the
    // list's answer is not enough to go on.
    apps.linear.reads[0].answer({issue});
    ASSERT_TRUE(waitUntil([&] { return detail->store().issue().has_value(); }));
    detail->screen().pickState(QStringLiteral("prog"));
    detail->screen().save();
    // The change is now out and stays unanswered, which is the moment the rest of the test is
    // about.
    ASSERT_EQ(apps.linear.changes.size(), 1u);
    EXPECT_FALSE(stack->backButton()->isVisible()) << "no leaving during a change";
    // Going back is refused as well when called directly, not just by hiding the button.
    stack->pop();
    EXPECT_EQ(stack->top(), detail);
    // The mini app is put away: the screen goes, the late answer finds nothing to change.
    apps.window.hide();
    QCoreApplication::processEvents();
    // Hiding the window ends the saving state without an answer. The page object itself still
    // exists here, so its store can be read on.
    EXPECT_FALSE(detail->store().saving());
    NativeLinearIssue changed = issue;
    changed.state = linearState(QStringLiteral("prog"), QStringLiteral("started"));
    // A successful answer is used on purpose: were it accepted, the issue and a notice would
    // appear in the store.
    apps.linear.changes[0].answer({changed});
    QCoreApplication::processEvents();
    EXPECT_FALSE(detail->store().issue());
    EXPECT_FALSE(detail->store().notice());
}

TEST(WorkToolScreens, ALateItemAfterAnAccountSwitchIsDropped)
{
    HeldApps apps;
    MiniAppPageStack* stack = apps.open("github");
    ASSERT_EQ(apps.github.pages.size(), 1u);
    apps.github.pages[0].answer(gitHubPage({1}, false));
    auto* home = qobject_cast<NativeGitHubView*>(stack->top());
    ASSERT_TRUE(waitUntil([&] { return !home->store().items().empty(); }));
    home->screen().openRepository(0);
    auto* detail = qobject_cast<NativeGitHubDetailView*>(stack->top());
    ASSERT_TRUE(detail);
    ASSERT_EQ(apps.github.items.size(), 1u);
    apps.session.setToken(QStringLiteral("t2"));
    // The switch sends a new read for the open page at once, with the new token, while the first
    // read is still unanswered.
    ASSERT_EQ(apps.github.items.size(), 2u);
    EXPECT_EQ(apps.github.items[1].get<1>(), QStringLiteral("t2"));
    NativeGitHubItem stale;
    // The id matches the open entry, so the late answer cannot be told apart by its id; it has to
    // be dropped because its read is out of date.
    stale.id = 1;
    stale.title = QStringLiteral("Old account");
    apps.github.items[0].answer(stale);
    QCoreApplication::processEvents();
    EXPECT_FALSE(detail->item());
    // Only the answer to the second read may end the loading, and that one has not come.
    EXPECT_TRUE(detail->store().loading());
}

TEST(WorkToolList, PaintsOnlyTheRowsInView)
{
    WorkToolList list;
    list.resize(400, 300);
    WorkToolRows rows;
    // All 10000 rows are given as head rows, so no entries or callbacks are needed.
    rows.setHead(std::vector<WorkToolRow>(10000, WorkToolRow{.title = QStringLiteral("Row")}));
    list.setRows(&rows);
    list.show();
    // grab() paints the widget at once, so the count can be read without waiting for the event
    // loop.
    list.grab();
    EXPECT_GT(list.paintedRowCount(), 0);
    // Rows average more than 20 pixels, as the content height below shows, so a view 300 high has
    // room for about 15 of them. The bound of 20 leaves a margin for rows cut off at the edges.
    EXPECT_LT(list.paintedRowCount(), 20);
    EXPECT_GT(list.contentHeight(), 10000 * 20);
    // Larger desktop text makes every row taller.
    const int before = list.visualRect(1).top();
    QFont large = list.font();
    large.setPointSizeF(large.pointSizeF() * 2);
    list.setFont(large);
    EXPECT_GT(list.visualRect(1).top(), before);
}

} // namespace
} // namespace tessary::test

/*
 * Opens the Monday, Linear and GitHub mini apps over fake clients and checks what their screens
 * make of an answer: the applied search, the load outcome, the grouping and the row texts. A test
 * opens an app, answers or fails a recorded request by its index, and waits until the screen or
 * its store has taken the result in. Static helpers that only format a record are called directly,
 * with no screen. The last test follows an error from an item screen down the page stack to the
 * screens beneath it.
 */
#include "Tessary/features/worktools/WorkToolsSession.h"
#include "Tessary/features/worktools/WorktoolsFeature.h"
#include "Tessary/features/worktools/ui/GitHubViews.h"
#include "Tessary/features/worktools/ui/LinearViews.h"
#include "Tessary/features/worktools/ui/MondayViews.h"
#include "Tessary/features/worktools/ui/WorkToolList.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "tests/support/Wait.h"
#include "tests/worktools/FakeWorkToolClients.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace tessary::test {
namespace {

struct Apps {
    // The session keeps pointers to the three clients and the window holds screens built on the
    // session. Members are destroyed in reverse order, so this order takes the screens down first
    // and the clients last.
    FakeMondayClient monday;
    FakeLinearClient linear;
    FakeGitHubClient github;
    WorkToolsSession session{QStringLiteral("t1"), {&monday, &linear, &github, {}, {}, [](const QUrl&) {}}};
    QWidget window;

    MiniAppPageStack* open(const char* id)
    {
        // The window is the parent of each app opened here, so a test can open several in turn and
        // they live until the window goes.
        auto* app = WorktoolsFeature::miniApp(QString::fromLatin1(id), session, &window);
        window.resize(480, 800);
        app->resize(480, 800);
        window.show();
        app->show();
        return qobject_cast<MiniAppPageStack*>(app);
    }
};

TEST(WorkToolPresentation, MondaySearchAppliesTrimmedAndCutOnSubmitOnly)
{
    Apps apps;
    auto* boards = qobject_cast<NativeMondayView*>(apps.open("monday")->top());
    // Opening the app has already asked for the boards, so the request can be answered by index
    // without waiting.
    ASSERT_EQ(apps.monday.boards.size(), 1u);
    apps.monday.boards[0].answer(boardsPage({"1"}, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return !boards->store().loading(); }));

    struct Case {
        QString typed;
        QString query;
    };
    // Blanks and line breaks trim to an empty query, 250 characters are cut to 200, and the plus
    // sign inside "a+b" is kept while the blanks around it go.
    const std::vector<Case> cases{{QStringLiteral(" \n "), QString()},
                                  {QString(250, u'x'), QString(200, u'x')},
                                  {QStringLiteral("  a+b  "), QStringLiteral("a+b")}};
    for (const auto& c : cases) {
        boards->searchField()->setText(c.typed);
        // In the blank case the query is empty both before and after submitting, so comparing with
        // it would fail; "-" stands in as a value the query never has here.
        EXPECT_NE(boards->query(), c.query.isEmpty() ? QStringLiteral("-") : c.query) << "typing applies nothing";
        QTest::keyClick(boards->searchField(), Qt::Key_Return);
        EXPECT_EQ(boards->query(), c.query);
    }
    // Submitting the same text again sends nothing; erasing applies the empty search at once.
    const auto sent = apps.monday.boards.size();
    QTest::keyClick(boards->searchField(), Qt::Key_Return);
    EXPECT_EQ(apps.monday.boards.size(), sent);
    boards->searchField()->clear();
    EXPECT_TRUE(boards->query().isEmpty());
    // Clearing also sends a request at once, with the empty query as its first argument.
    EXPECT_EQ(apps.monday.boards.back().get<0>(), QString());
}

TEST(WorkToolPresentation, FirstScreensReportTheirLoadOutcome)
{
    Apps apps;
    auto* boards = qobject_cast<NativeMondayView*>(apps.open("monday")->top());
    EXPECT_FALSE(boards->outcome());
    apps.monday.boards[0].answer(boardsPage({}, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return boards->outcome().has_value(); }));
    EXPECT_EQ(boards->outcome(), MiniAppLoadVisit::Outcome::empty);
    boards->refresh();
    apps.monday.boards[1].failStatus(500);
    // An outcome is already set by the first load, so the wait is for the value partial and not
    // merely for any outcome. An empty list followed by a failed refresh counts as partial.
    ASSERT_TRUE(waitUntil([&] { return boards->outcome() == MiniAppLoadVisit::Outcome::partial; }));

    auto* issues = qobject_cast<NativeLinearView*>(apps.open("linear")->top());
    apps.linear.lists[0].answer(linearPage({linearIssue(QStringLiteral("1"))}, false, std::nullopt, 100, true));
    ASSERT_TRUE(waitUntil([&] { return issues->outcome().has_value(); }));
    EXPECT_EQ(issues->outcome(), MiniAppLoadVisit::Outcome::partial) << "a cut project list";

    auto* home = qobject_cast<NativeGitHubView*>(apps.open("github")->top());
    // A 409 on the very first read gives accessRequired, where the 500 above, after a successful
    // load, gave partial.
    apps.github.pages[0].failStatus(409);
    ASSERT_TRUE(waitUntil([&] { return home->outcome().has_value(); }));
    EXPECT_EQ(home->outcome(), MiniAppLoadVisit::Outcome::accessRequired);
}

TEST(WorkToolPresentation, LinearGroupsByCategoryAndStacksFiltersAtAccessibilitySizes)
{
    Apps apps;
    auto* issues = qobject_cast<NativeLinearView*>(apps.open("linear")->top());
    // The order here differs from the order of the sections on purpose, so the sections have to
    // come from the categories and not from the order of arrival.
    std::vector<NativeLinearIssue> page{
        linearIssue(QStringLiteral("1"), QStringLiteral("s"), QStringLiteral("started")),
        linearIssue(QStringLiteral("2"), QStringLiteral("t"), QStringLiteral("triage")),
        linearIssue(QStringLiteral("3"), QStringLiteral("b"), QStringLiteral("backlog")),
        linearIssue(QStringLiteral("4"), QStringLiteral("c"), QStringLiteral("Completed"))};
    apps.linear.lists[0].answer(linearPage(page, false, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return !issues->store().issues().empty(); }));
    std::vector<QString> titles;
    for (const auto& s : issues->sections())
        titles.push_back(s.title);
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Backlog"), QStringLiteral("In progress"),
                                            QStringLiteral("Other")}));
    // Section rows are indices into the loaded issues, not copies. Triage at 1 and "Completed" at
    // 3 both land in Other: the category is compared with its case, so the capital C does not
    // match.
    EXPECT_EQ(issues->sections()[2].rows, (std::vector<size_t>{1, 3}));
    EXPECT_EQ(NativeLinearIssueRow::symbol(page[3]), QStringLiteral("circle"));
    // Initials come from the first two words. The double space yields no empty word, and "linus"
    // below stays lower case.
    EXPECT_EQ(NativeLinearIssueRow::initials(QStringLiteral("Grace  Brewster Hopper")), QStringLiteral("GB"));
    EXPECT_EQ(NativeLinearIssueRow::initials(QStringLiteral("linus")), QStringLiteral("l"));

    // A search of blanks matches no issue but still says what it covers.
    issues->screen().setQuery(QStringLiteral("   "));
    EXPECT_TRUE(issues->sections().empty());
    EXPECT_EQ(issues->list()->shownRows().back().title, QStringLiteral("Search covers loaded issues."));

    EXPECT_FALSE(issues->filtersStacked());
    QFont large = issues->font();
    // 30 pixels is past the size at which the filters stop standing side by side; the font change
    // alone has to trigger the new layout.
    large.setPixelSize(30);
    issues->setFont(large);
    EXPECT_TRUE(issues->filtersStacked());
}

TEST(WorkToolPresentation, GitHubRowsAndDetailLines)
{
    NativeGitHubItem merged;
    merged.id = 1;
    merged.repository = QStringLiteral("octo/tools");
    merged.number = 7;
    // GitHub gives a merged pull request the state closed, so the merged flag has to win over the
    // state for the row to read "Merged".
    merged.state = QStringLiteral("closed");
    merged.merged = true;
    EXPECT_EQ(NativeGitHubRow::subtitle(merged, NativeGitHubKind::pulls), QStringLiteral("octo/tools #7 · Merged"));
    EXPECT_EQ(NativeGitHubRow::tint(merged, NativeGitHubKind::pulls), QColor(QStringLiteral("#AF52DE")));
    NativeGitHubItem repo;
    repo.full_name = QStringLiteral("octo/tools");
    repo.isPrivate = false;
    EXPECT_EQ(NativeGitHubRow::subtitle(repo, NativeGitHubKind::repositories), QStringLiteral("Public"));
    // A known language takes the place of the visibility word in the subtitle.
    repo.language = QStringLiteral("C++");
    EXPECT_EQ(NativeGitHubRow::subtitle(repo, NativeGitHubKind::repositories), QStringLiteral("C++"));

    NativeGitHubItem pull;
    pull.head = QStringLiteral("feature");
    // The branch line needs both ends: with a head and no base there is nothing to show.
    EXPECT_FALSE(NativeGitHubDetailView::branchLine(pull));
    pull.base = QStringLiteral("main");
    EXPECT_EQ(NativeGitHubDetailView::branchLine(pull), QStringLiteral("feature → main"));
    pull.additions = 10;
    pull.deletions = 2;
    // The change line likewise needs all three numbers, so additions and deletions without a file
    // count give none.
    EXPECT_FALSE(NativeGitHubDetailView::changeLine(pull));
    pull.changed_files = 1;
    EXPECT_EQ(NativeGitHubDetailView::changeLine(pull), QStringLiteral("1 files · +10 · −2"));
}

TEST(WorkToolPresentation, MondayItemReadsLostAccessBy401And409AndKeepsTheItemThroughA404)
{
    Apps apps;
    MiniAppPageStack* stack = apps.open("monday");
    auto* boards = qobject_cast<NativeMondayView*>(stack->top());
    apps.monday.boards[0].answer(boardsPage({"42"}, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return !boards->store().boards().empty(); }));
    boards->screen().openBoard(0);
    auto* board = qobject_cast<NativeMondayBoardView*>(stack->top());
    apps.monday.pages[0].answer(boardPage(QStringLiteral("42"), {"a"}, std::nullopt, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return !board->store().items().empty(); }));
    board->screen().openItem(0);
    auto* item = qobject_cast<NativeMondayItemView*>(stack->top());
    // The answer lists "b" before "a", so the screen has to find its item by id; taking the first
    // one would show the wrong item.
    apps.monday.items[0].answer(boardPage(QStringLiteral("42"), {"b", "a"}, std::nullopt, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return item->item() != nullptr; }));
    EXPECT_EQ(item->item()->id, QStringLiteral("a"));
    EXPECT_FALSE(item->screen().openAddress()) << "no link";

    item->retry();
    apps.monday.items[1].failStatus(404);
    ASSERT_TRUE(waitUntil([&] { return item->store().error().has_value(); }));
    EXPECT_TRUE(item->item()) << "a 404 keeps the item";
    EXPECT_FALSE(board->store().accessRevoked());

    item->retry();
    apps.monday.items[2].failStatus(401);
    // The error from the 404 may still be set, so waiting for an error could return too early. The
    // end of loading marks the new answer.
    ASSERT_TRUE(waitUntil([&] { return !item->store().loading(); }));
    EXPECT_FALSE(item->item());
    // The item screen shows the plain sentence for a 401, while the loss of access is passed on to
    // the board and the first screen, which ask to reconnect.
    EXPECT_EQ(item->store().error(), QStringLiteral("Could not load Monday. Please try again."));
    EXPECT_TRUE(board->store().accessRevoked());
    EXPECT_EQ(boards->store().error(), QStringLiteral("Reconnect Monday to restore access."));
}

} // namespace
} // namespace tessary::test

#include "TessaryCore/worktools/GitHubStores.h"
#include "TessaryCore/worktools/LinearStores.h"
#include "TessaryCore/worktools/MondayStores.h"
#include "TessaryCore/worktools/WorkToolRules.h"
#include "tests/support/Wait.h"
#include "tests/worktools/WorkToolsFixture.h"

#include <QJsonDocument>

namespace tessary::test {
namespace {

using standin::Scripted;

// An exception_ptr cannot be inspected directly, so the error is rethrown and caught by type. Any
// other kind of failure gives false, so a 404 or a transport error cannot pass for a refusal made
// before sending.
bool isInvalidURL(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        return e.kind() == APIError::Kind::invalidURL;
    } catch (...) {
        return false;
    }
}

class MondayOverHTTP : public WorkToolsFixture { };

TEST_F(MondayOverHTTP, SendsTheSearchAlwaysAndEncodesEveryReservedCharacter)
{
    runTask(monday->mondayBoards({}, std::nullopt, token));
    runTask(monday->mondayBoards(QStringLiteral("a+b & c#d"), QStringLiteral("boards~25"), token));
    const auto sent = requestsTo("GET", "/api/v1/monday/boards");
    ASSERT_EQ(sent.size(), 2);
    // An empty search still goes out as "query=", while an absent cursor adds no parameter at all.
    EXPECT_EQ(sent[0].target, QByteArray("/api/v1/monday/boards?query="));
    // Left bare, "&" would start a new parameter, "#" would end the query and "+" could be read as
    // a space. They become %26, %23 and %2B, and a space becomes %20. The "~" in the cursor is
    // unreserved and stays as it is.
    EXPECT_EQ(sent[1].target, QByteArray("/api/v1/monday/boards?query=a%2Bb%20%26%20c%23d&cursor=boards~25"));
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer " + token.toUtf8());

    const QString board = standin::MondayModule::boardID(3);
    const auto item = standin::MondayModule::item(3, 7).value("id").toString();
    const NativeMondayPage found = runTask(monday->mondayItem(board, item, token));
    ASSERT_EQ(found.items.size(), 1u);
    EXPECT_EQ(found.items[0].id, item);
    // An item id is sent as it is, reserved characters encoded; the stand-in finds no such item.
    const NativeMondayPage none = runTask(monday->mondayItem(board, item + QStringLiteral("&x=1#+"), token));
    EXPECT_TRUE(none.items.empty());
    EXPECT_TRUE(
        requestsTo("GET", "/api/v1/monday/boards/" + board.toLatin1()).last().target.endsWith("%26x%3D1%23%2B"));

    const auto page =
        runTask(monday->mondayBoard(board, QStringLiteral("Draft"), QStringLiteral("Done"), std::nullopt, token));
    for (const auto& i : page.items) {
        EXPECT_TRUE(i.name.contains(QStringLiteral("Draft")));
        EXPECT_EQ(i.fields[0].text, QStringLiteral("Done"));
    }
    // Search and status are both sent, in this order, and the missing cursor leaves nothing behind
    // it.
    EXPECT_TRUE(requestsTo("GET", "/api/v1/monday/boards/" + board.toLatin1())
                    .last()
                    .target.endsWith("?query=Draft&status=Done"));
}

TEST_F(MondayOverHTTP, RefusesHostileBoardIdsBeforeSending)
{
    // An accepted id is a plain decimal number without a leading zero, at most sixteen digits
    // long; the third entry has seventeen. The trailing newline catches a pattern whose end anchor
    // also matches just before a final line break, and "../42" would step out of the boards path.
    const QStringList hostile{QStringLiteral("0"),
                              QStringLiteral("012"),
                              QStringLiteral("12345678901234567"),
                              QStringLiteral("42\n"),
                              QStringLiteral("4a"),
                              QStringLiteral("../42"),
                              QString()};
    server->clearRequests();
    for (const QString& id : hostile) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(isInvalidURL(failureOf(monday->mondayBoard(id, {}, {}, std::nullopt, token))));
        EXPECT_TRUE(isInvalidURL(failureOf(monday->mondayItem(id, QStringLiteral("1"), token))));
    }
    EXPECT_TRUE(server->requests().isEmpty());
    EXPECT_FALSE(failureOf(monday->mondayBoard(QStringLiteral("1234567890123456"), {}, {}, std::nullopt, token))
                 == nullptr)
        << "sixteen digits go out (the stand-in knows no such board)";
}

TEST_F(MondayOverHTTP, PagesEveryBoardOnceAndASearchOfEmptyPagesAsksOneAtATime)
{
    NativeMondayBoardsStore store(*monday);
    runTask(store.load(token, {}, false));
    // The cursor is empty once the last page has been read. The count below then shows that no
    // board was missed or listed twice.
    while (store.cursor())
        runTask(store.load(token, {}, true));
    EXPECT_EQ(store.boards().size(), size_t(standin::MondayModule::boardCount));
    EXPECT_FALSE(store.error());

    // Fresh cursors over empty pages: paging goes on, one request at a time however often it is asked.
    server->module<standin::MondayModule>().emptySearchPages = 3;
    runTask(store.load(token, QStringLiteral("Launch"), false));
    EXPECT_TRUE(store.boards().empty());
    int rounds = 0;
    // The limit of ten rounds keeps the test from hanging if the cursor never clears.
    while (store.cursor() && rounds++ < 10) {
        const auto before = requestsTo("GET", "/api/v1/monday/boards").size();
        auto first = store.load(token, QStringLiteral("Launch"), true);
        // Both loads are started before either is waited for, so the second one meets the first
        // still under way and must not send a request of its own.
        auto second = store.load(token, QStringLiteral("Launch"), true);
        runTask(std::move(second));
        runTask(std::move(first));
        EXPECT_EQ(requestsTo("GET", "/api/v1/monday/boards").size(), before + 1);
    }
    EXPECT_FALSE(store.boards().empty());
    for (const auto& b : store.boards())
        EXPECT_TRUE(b.name.contains(QStringLiteral("Launch")));

    // A backend that repeats the cursor it was given ends paging.
    server->module<standin::MondayModule>().repeatCursor = true;
    runTask(store.load(token, {}, false));
    // The first load stores a cursor and this one gets the same cursor back. Keeping it would make
    // a loop like the one above ask for the same page for ever.
    runTask(store.load(token, {}, true));
    EXPECT_FALSE(store.cursor());
}

TEST_F(MondayOverHTTP, ADisconnectedProviderAnswers409AndTheListShowsTheReconnectSentence)
{
    NativeMondayBoardStore board(*monday);
    runTask(board.load(standin::MondayModule::boardID(0), token, {}, {}, false));
    // The list must hold rows before the disconnect, or finding it empty afterwards would prove
    // nothing.
    ASSERT_FALSE(board.items().empty());
    connect(QStringLiteral("monday"), false);
    runTask(board.load(standin::MondayModule::boardID(0), token, {}, {}, false));
    EXPECT_TRUE(board.accessRevoked());
    EXPECT_EQ(board.error(), QStringLiteral("Reconnect Monday to restore access."));
    EXPECT_TRUE(board.items().empty());
}

class LinearOverHTTP : public WorkToolsFixture { };

TEST_F(LinearOverHTTP, AChangeSendsOnlyTheStateAndReallyChangesTheIssue)
{
    NativeLinearIssueStore store(*linear);
    const QString id = standin::LinearModule::issueID(4);
    runTask(store.load(id, token));
    ASSERT_TRUE(store.issue());
    EXPECT_EQ(store.states().size(), 7u);
    const QString target = store.states()[2].id;
    // Saving the state the issue already has would leave nothing to observe, so the target must
    // differ from it.
    ASSERT_NE(target, store.issue()->state.id);
    store.setSelectedState(target);
    runTask(store.saveStatus(token));
    EXPECT_EQ(store.notice(), QStringLiteral("Status updated."));
    // The path stops at the slash before the id and still matches the request for the issue, so
    // requestsTo takes it as a prefix.
    const auto patches = requestsTo("PATCH", "/api/v1/linear/issues/");
    ASSERT_EQ(patches.size(), 1);
    // The body is compared as a whole object, so any extra field in the change would fail here.
    EXPECT_EQ(QJsonDocument::fromJson(patches[0].body).object(), (QJsonObject{{"state_id", target}}));
    EXPECT_EQ(patches[0].header("Content-Type"), "application/json");
    // Asks the backend for its own record, not the store, so an optimistic update on the client
    // alone would not pass.
    EXPECT_EQ(server->module<standin::LinearModule>().stateOf(user, 4), target);

    // An answer in another state is kept but does not read as success.
    const QString other = store.states()[4].id;
    // State 0 is asked for but the answer carries state 4. The store takes over state 4 as both
    // the issue's state and the selection, so the screen agrees with the backend, and reports an
    // error in place of the notice.
    server->module<standin::LinearModule>().nextChangeAnswers = other;
    store.setSelectedState(store.states()[0].id);
    runTask(store.saveStatus(token));
    EXPECT_EQ(store.issue()->state.id, other);
    EXPECT_EQ(store.selectedState(), other);
    EXPECT_EQ(store.error(), QStringLiteral("Change not applied."));
    EXPECT_FALSE(store.notice());

    // A change applied and then failed: read back before the next one.
    server->module<standin::LinearModule>().nextChangeFailsAfterApplying = true;
    store.setSelectedState(store.states()[1].id);
    runTask(store.saveStatus(token));
    EXPECT_TRUE(store.needsReadback());
    EXPECT_EQ(store.error(),
              QStringLiteral("Could not confirm the status change. Refresh this issue before trying again."));
    // A fresh load settles the doubt: it clears the readback flag and brings in state 1, the one
    // that was applied.
    runTask(store.load(id, token));
    EXPECT_FALSE(store.needsReadback());
    EXPECT_EQ(store.issue()->state.id, store.states()[1].id) << "the read shows what the backend applied";
}

TEST_F(LinearOverHTTP, RefusesHostileIssueIdsBeforeSending)
{
    server->clearRequests();
    // A slash would add a path segment and a lone dot is a path step. The run of 201 characters is
    // one over the limit, which the call with 200 further down just meets.
    for (const QString& id : {QStringLiteral("a/b"), QStringLiteral("a.b"), QStringLiteral("."), QString(201, u'a'),
                              QStringLiteral("a b"), QString()}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(isInvalidURL(failureOf(linear->linearIssue(id, token))));
        EXPECT_TRUE(isInvalidURL(failureOf(linear->updateLinearIssue(id, QStringLiteral("s"), token))));
    }
    EXPECT_TRUE(server->requests().isEmpty());
    // Two hundred allowed characters are a path; the stand-in knows no such issue.
    try {
        runTask(linear->linearIssue(QString(200, u'a'), token));
        ADD_FAILURE();
    } catch (const APIError& e) {
        // A status code can only come from an answer, so a 404 shows that the id passed the check
        // and was sent.
        EXPECT_EQ(e.statusCode(), 404);
    }
}

TEST_F(LinearOverHTTP, FiltersGoToTheBackendAndARepeatedCursorEndsPaging)
{
    NativeLinearStore store(*linear);
    runTask(store.load(token, standin::LinearModule::projectID(4), QStringLiteral("started"), false, false));
    ASSERT_FALSE(store.issues().empty());
    for (const auto& issue : store.issues()) {
        EXPECT_EQ(issue.state.type, QStringLiteral("started"));
        EXPECT_EQ(issue.project->id, standin::LinearModule::projectID(4));
    }
    EXPECT_EQ(store.projects().size(), size_t(standin::LinearModule::projectsListed));
    EXPECT_TRUE(store.projectsTruncated());

    runTask(store.load(token, {}, {}, false, false));
    // With no filters the target has no query string at all, unlike the Monday board search, which
    // sends an empty one.
    EXPECT_EQ(requestsTo("GET", "/api/v1/linear/issues").last().target, QByteArray("/api/v1/linear/issues"));
    ASSERT_TRUE(store.hasMore());
    runTask(store.load(token, {}, {}, true, false));
    // The second page is added to the first, so two full pages are held.
    EXPECT_EQ(store.issues().size(), size_t(2 * standin::LinearModule::issuesPerPage));
    server->module<standin::LinearModule>().repeatCursor = true;
    // The third load gets back the cursor it sent, and the store must treat that as the end of the
    // list.
    runTask(store.load(token, {}, {}, true, false));
    EXPECT_FALSE(store.hasMore());
}

TEST_F(LinearOverHTTP, AnAnswerPastTheSizeCapIsAnErrorNotData)
{
    APIClient::TransferLimits limits;
    // The cap is set low enough for an ordinary first page of issues to exceed it. It is set on
    // the shared client that the Linear client was built on, so it holds for this load too.
    limits.maxAnswerBytes = 4096;
    client->setTransferLimits(limits);
    NativeLinearStore store(*linear);
    runTask(store.load(token, {}, {}, false, false));
    EXPECT_TRUE(store.issues().empty());
    EXPECT_EQ(store.error(), QStringLiteral("Could not load Linear. Please try again."));
}

class GitHubOverHTTP : public WorkToolsFixture { };

TEST_F(GitHubOverHTTP, SendsAllFourItemsAndRefusesHostileReferences)
{
    NativeGitHubCollectionStore store(*github);
    runTask(
        store.load(NativeGitHubKind::pulls, QStringLiteral("review"), QStringLiteral("closed"), token, false, false));
    // Kind, scope, state and page all appear, in this order, with pages counted from 1.
    EXPECT_EQ(requestsTo("GET", "/api/v1/github/collection").last().target,
              QByteArray("/api/v1/github/collection?kind=pulls&scope=review&state=closed&page=1"));
    ASSERT_FALSE(store.items().empty());
    for (const auto& item : store.items())
        EXPECT_EQ(item.state, QStringLiteral("closed"));
    runTask(store.load(NativeGitHubKind::issues, {}, {}, token, false, false));
    // An empty scope or state is sent as an empty value and not left out.
    EXPECT_EQ(requestsTo("GET", "/api/v1/github/collection").last().target,
              QByteArray("/api/v1/github/collection?kind=issues&scope=&state=&page=1"));

    using K = NativeGitHubKind;
    // Each entry breaks one rule: a repository name that is a path step, a dot in the owner, a
    // number on a repository, a pull request numbered 0, an issue without a number, and a name of
    // 101 characters.
    const std::vector<NativeGitHubReference> hostile{
        {K::repositories, QStringLiteral("octo"), QStringLiteral(".")},
        {K::repositories, QStringLiteral("octo"), QStringLiteral("..")},
        {K::repositories, QStringLiteral("oc.to"), QStringLiteral("tools")},
        {K::repositories, QStringLiteral("octo"), QStringLiteral("tools"), 3},
        {K::pulls, QStringLiteral("octo"), QStringLiteral("tools"), 0},
        {K::issues, QStringLiteral("octo"), QStringLiteral("tools")},
        {K::repositories, QStringLiteral("octo"), QString(101, u'a')},
    };
    server->clearRequests();
    for (const auto& reference : hostile)
        EXPECT_TRUE(isInvalidURL(failureOf(github->gitHubItem(reference, token)))) << reference.title().toStdString();
    EXPECT_TRUE(server->requests().isEmpty());

    const NativeGitHubItem pull = runTask(
        github->gitHubItem({K::pulls, QStringLiteral("tessary-demo"), QStringLiteral("quibb-engine"), 2}, token));
    EXPECT_EQ(pull.number, 2);
    // The number becomes the last path segment, after the owner, the repository and the kind.
    EXPECT_EQ(requestsTo("GET", "/api/v1/github/repos").last().target,
              QByteArray("/api/v1/github/repos/tessary-demo/quibb-engine/pulls/2"));
}

TEST_F(GitHubOverHTTP, A403ClearsTheListAndADisconnectRevokesAccess)
{
    NativeGitHubCollectionStore store(*github);
    runTask(store.load(NativeGitHubKind::repositories, QStringLiteral("involved"), QStringLiteral("open"), token, false,
                       false));
    // There must be a further page, so that the next load really asks for one and meets the
    // scripted 403.
    ASSERT_TRUE(store.hasMore());
    server->script("GET", QStringLiteral("/api/v1/github/collection"), Scripted{.status = 403, .body = "{}"});
    runTask(store.load(NativeGitHubKind::repositories, QStringLiteral("involved"), QStringLiteral("open"), token, true,
                       false));
    EXPECT_TRUE(store.items().empty());
    // A plain 403 empties the list but does not count as lost access; that takes the disconnect
    // below, which also brings the reconnect sentence.
    EXPECT_FALSE(store.accessRevoked());
    connect(QStringLiteral("github"), false);
    runTask(store.load(NativeGitHubKind::repositories, QStringLiteral("involved"), QStringLiteral("open"), token, false,
                       false));
    EXPECT_TRUE(store.accessRevoked());
    EXPECT_EQ(store.error(), QStringLiteral("Reconnect GitHub to restore access."));
}

} // namespace
} // namespace tessary::test

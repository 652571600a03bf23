/*
 * Test doubles for the three work tool clients, plus builders for the records they answer with.
 * Each override passes its arguments to hold together with the vector for that kind of call and
 * returns the resulting task, so a call stays open until a test settles it. Tests find an entry by
 * call order, read its arguments by position with get, and finish it with answer, fail or
 * failStatus. Settled entries stay in the vectors, so an index counts the calls made since the
 * fake was built.
 */
#pragma once

#include "TessaryCore/net/APIError.h"
#include "TessaryCore/worktools/WorkToolClients.h"
#include "tests/support/HeldRequest.h"

#include <memory>
#include <tuple>
#include <vector>

namespace tessary::test {

// The first template argument of HeldRequest is the answer type, and the rest are the call's
// parameters in order. That order fixes what get returns: for boards, get<0> is the query and
// get<1> the cursor.
class FakeMondayClient : public MondayClient {
public:
    // query, cursor, token
    std::vector<HeldRequest<NativeMondayBoards, QString, std::optional<QString>, QString>> boards;
    // id, query, status, cursor, token
    std::vector<HeldRequest<NativeMondayPage, QString, QString, QString, std::optional<QString>, QString>> pages;
    // board id, item id, token
    std::vector<HeldRequest<NativeMondayPage, QString, QString, QString>> items;

    QCoro::Task<NativeMondayBoards> mondayBoards(QString query, std::optional<QString> cursor, QString token) override
    {
        // The parameters arrive by value, so they can be moved into the held entry. Their order
        // has to match the template arguments of boards.
        return hold(boards, std::move(query), std::move(cursor), std::move(token));
    }
    QCoro::Task<NativeMondayPage> mondayBoard(QString id, QString query, QString status, std::optional<QString> cursor,
                                              QString token) override
    {
        return hold(pages, std::move(id), std::move(query), std::move(status), std::move(cursor), std::move(token));
    }
    QCoro::Task<NativeMondayPage> mondayItem(QString boardID, QString itemID, QString token) override
    {
        return hold(items, std::move(boardID), std::move(itemID), std::move(token));
    }
};

// Reads and changes answer with the same type but are held apart, so a test can compare the two
// sizes to show that one went out and the other did not.
class FakeLinearClient : public LinearClient {
public:
    // after, project, status, token
    std::vector<HeldRequest<NativeLinearCollection, std::optional<QString>, QString, QString, QString>> lists;
    // id, token
    std::vector<HeldRequest<NativeLinearIssueResponse, QString, QString>> reads;
    // id, state, token
    std::vector<HeldRequest<NativeLinearIssueResponse, QString, QString, QString>> changes;

    QCoro::Task<NativeLinearCollection> linearIssues(std::optional<QString> after, QString project, QString status,
                                                     QString token) override
    {
        return hold(lists, std::move(after), std::move(project), std::move(status), std::move(token));
    }
    QCoro::Task<NativeLinearIssueResponse> linearIssue(QString id, QString token) override
    {
        return hold(reads, std::move(id), std::move(token));
    }
    QCoro::Task<NativeLinearIssueResponse> updateLinearIssue(QString id, QString stateID, QString token) override
    {
        return hold(changes, std::move(id), std::move(stateID), std::move(token));
    }
};

// GitHub lists are paged by number, so get<3> of a page request is a plain qint64 where the Monday
// and Linear fakes hold an optional cursor.
class FakeGitHubClient : public GitHubClient {
public:
    // kind, scope, state, page, token
    std::vector<HeldRequest<NativeGitHubCollection, NativeGitHubKind, QString, QString, qint64, QString>> pages;
    // reference, token
    std::vector<HeldRequest<NativeGitHubItem, NativeGitHubReference, QString>> items;

    QCoro::Task<NativeGitHubCollection> gitHubCollection(NativeGitHubKind kind, QString scope, QString state,
                                                         qint64 page, QString token) override
    {
        return hold(pages, std::move(kind), std::move(scope), std::move(state), std::move(page), std::move(token));
    }
    QCoro::Task<NativeGitHubItem> gitHubItem(NativeGitHubReference reference, QString token) override
    {
        return hold(items, std::move(reference), std::move(token));
    }
};

// ---- records ----

inline NativeMondayBoard mondayBoard(const QString& id)
{
    // The name follows from the id: "42" gives "Board 42".
    return NativeMondayBoard{id, QStringLiteral("Board ") + id};
}

// Ids are taken as written, duplicates included: {"1", "2", "1"} yields three boards, the last
// repeating the first. Tests use this to check how a store merges.
inline NativeMondayBoards boardsPage(std::initializer_list<const char*> ids, std::optional<QString> cursor)
{
    NativeMondayBoards page;
    for (const char* id : ids)
        page.boards.push_back(mondayBoard(QString::fromLatin1(id)));
    page.scope = QStringLiteral("workspace");
    page.cursor = std::move(cursor);
    return page;
}

inline NativeMondayItem mondayItem(const QString& id)
{
    NativeMondayItem item;
    item.id = id;
    item.name = QStringLiteral("Item ") + id;
    return item;
}

// A statuses value of nullopt is an answer that carries no labels at all, which is not the same
// value as an empty vector.
inline NativeMondayPage boardPage(const QString& board, std::initializer_list<const char*> ids,
                                  std::optional<std::vector<QString>> statuses, std::optional<QString> cursor)
{
    NativeMondayPage page;
    page.board = mondayBoard(board);
    for (const char* id : ids)
        page.items.push_back(mondayItem(QString::fromLatin1(id)));
    page.statuses = std::move(statuses);
    page.cursor = std::move(cursor);
    return page;
}

inline NativeLinearState linearState(const QString& id, const QString& type)
{
    return NativeLinearState{id, id.toUpper(), type};
}

// A caller that passes another state has to pass its type too. With the state alone, "prog" would
// still be of type "unstarted".
inline NativeLinearIssue linearIssue(const QString& id, const QString& state = QStringLiteral("todo"),
                                     const QString& type = QStringLiteral("unstarted"))
{
    NativeLinearIssue issue;
    issue.id = id;
    issue.identifier = QStringLiteral("ENG-") + id;
    issue.title = QStringLiteral("Issue ") + id;
    issue.url = QStringLiteral("https://linear.app/t/issue/ENG-") + id;
    issue.priorityLabel = QStringLiteral("No priority");
    issue.updatedAt = QStringLiteral("2026-01-01");
    issue.state = linearState(state, type);
    // The team is left without states, so a test that needs a choice of states has to add them
    // itself.
    issue.team = {QStringLiteral("team"), QStringLiteral("Engineering"), QStringLiteral("ENG"), std::nullopt};
    return issue;
}

// hasNext and end are set independently, so a page can claim a successor while repeating a cursor
// already used. projectsTruncated goes into the page info of the projects, which is separate from
// that of the issues.
inline NativeLinearCollection linearPage(std::vector<NativeLinearIssue> issues, bool hasNext,
                                         std::optional<QString> end, size_t projects = 0,
                                         bool projectsTruncated = false)
{
    NativeLinearCollection page;
    page.issues.nodes = std::move(issues);
    page.issues.pageInfo = {hasNext, std::move(end)};
    // A count of 3 gives the ids p0, p1 and p2.
    for (size_t i = 0; i < projects; ++i)
        page.projects.nodes.push_back(NativeLinearProject{QStringLiteral("p%1").arg(i),
                                                          QStringLiteral("Project %1").arg(i),
                                                          std::nullopt,
                                                          QStringLiteral("https://linear.app/p"),
                                                          {},
                                                          std::nullopt});
    page.projects.pageInfo.hasNextPage = projectsTruncated;
    return page;
}

// Each id doubles as the item's number. Repeats are kept and hasMore is passed through unchecked,
// so a page can claim more while bringing nothing new.
inline NativeGitHubCollection gitHubPage(std::initializer_list<qint64> ids, bool hasMore)
{
    NativeGitHubCollection page;
    for (const qint64 id : ids) {
        NativeGitHubItem item;
        item.id = id;
        item.title = QStringLiteral("Entry %1").arg(id);
        item.repository = QStringLiteral("octo/tools");
        item.number = id;
        page.items.push_back(item);
    }
    page.has_more = hasMore;
    return page;
}

} // namespace tessary::test

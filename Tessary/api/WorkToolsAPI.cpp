/*
 * Runs the Monday, Linear and GitHub reads, and the change of a Linear issue's state, as requests
 * to the backend's own paths. Each method builds its path and query first and then awaits one api_
 * call, so a board id or GitHub reference that fails its check throws before a request exists.
 * Filters differ by endpoint: some are left out when empty, others are sent regardless.
 */
#include "Tessary/api/WorkToolsAPI.h"

#include "Tessary/api/APIClient.h"
#include "TessaryCore/worktools/WorkToolRules.h"

namespace tessary {

namespace {

// Shared by the board page and the item read. The id is appended without escaping, so it has to
// pass validMondayBoardID first.
QString mondayBoardPath(const QString& id)
{
    if (!validMondayBoardID(id))
        throw APIError::invalidURL();
    return QStringLiteral("/api/v1/monday/boards/") + id;
}

// Body of the state change; state_id is its one field, so the PATCH names no other property of the
// issue.
struct StateBody {
    QString state_id;
    TESSARY_JSON_FIELDS(StateBody, state_id)
};

} // namespace

// ---- Monday ----

QCoro::Task<NativeMondayBoards> MondayAPI::mondayBoards(QString query, std::optional<QString> cursor, QString token)
{
    // An empty query is sent here, whereas mondayBoard leaves an empty one out.
    APIClient::QueryItems items{{QStringLiteral("query"), query}};
    APIClient::addCursor(items, cursor);
    auto pending = api_.get<NativeMondayBoards>(QStringLiteral("/api/v1/monday/boards"), items, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeMondayPage> MondayAPI::mondayBoard(QString id, QString query, QString status,
                                                     std::optional<QString> cursor, QString token)
{
    const QString path = mondayBoardPath(id);
    // The cursor goes in first, then just the filters that have text: query "late" with an empty
    // status adds query=late and no status item.
    APIClient::QueryItems items;
    APIClient::addCursor(items, cursor);
    if (!query.isEmpty())
        items.append({QStringLiteral("query"), query});
    if (!status.isEmpty())
        items.append({QStringLiteral("status"), status});
    auto pending = api_.get<NativeMondayPage>(path, items, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeMondayPage> MondayAPI::mondayItem(QString boardID, QString itemID, QString token)
{
    const QString path = mondayBoardPath(boardID);
    // The item is read through its board: the path is the one of the board page, narrowed by
    // item_id, and the answer has the same page type.
    const APIClient::QueryItems items{{QStringLiteral("item_id"), itemID}};
    auto pending = api_.get<NativeMondayPage>(path, items, std::move(token));
    co_return co_await std::move(pending);
}

// ---- Linear ----

QCoro::Task<NativeLinearCollection> LinearAPI::linearIssues(std::optional<QString> after, QString project,
                                                            QString status, QString token)
{
    APIClient::QueryItems items;
    // Only an absent cursor is skipped; one that is set but empty is still sent. project and
    // status are skipped when empty.
    if (after)
        items.append({QStringLiteral("after"), *after});
    if (!project.isEmpty())
        items.append({QStringLiteral("project"), project});
    if (!status.isEmpty())
        items.append({QStringLiteral("status"), status});
    auto pending = api_.get<NativeLinearCollection>(QStringLiteral("/api/v1/linear/issues"), items, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeLinearIssueResponse> LinearAPI::linearIssue(QString id, QString token)
{
    const QString path = linearIssuePath(id);
    auto pending = api_.get<NativeLinearIssueResponse>(path, {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeLinearIssueResponse> LinearAPI::updateLinearIssue(QString id, QString stateID, QString token)
{
    const QString path = linearIssuePath(id);
    // The answer decodes to the same type as linearIssue, so the caller gets the issue response
    // without a second read.
    auto pending = api_.patch<NativeLinearIssueResponse>(path, StateBody{stateID}, std::move(token));
    co_return co_await std::move(pending);
}

// ---- GitHub ----

QString GitHubAPI::itemPath(const NativeGitHubReference& reference)
{
    if (!reference.valid())
        throw APIError::invalidURL();
    // A valid owner and name need no escaping and cannot be "." or "..".
    QString path = QStringLiteral("/api/v1/github/repos/") + reference.owner + u'/' + reference.repo;
    // Without a number the path stops at the repository. Owner a, repo b, the issue kind and
    // number 7 give /api/v1/github/repos/a/b/issues/7.
    if (reference.number)
        path += u'/' + GitHubKinds::rawValue(reference.kind) + u'/' + QString::number(*reference.number);
    return path;
}

QCoro::Task<NativeGitHubCollection> GitHubAPI::gitHubCollection(NativeGitHubKind kind, QString scope, QString state,
                                                                qint64 page, QString token)
{
    // All four items are sent, scope and state even when empty, and page as the caller counts it,
    // with nothing added or clamped.
    const APIClient::QueryItems items{{QStringLiteral("kind"), GitHubKinds::rawValue(kind)},
                                      {QStringLiteral("scope"), scope},
                                      {QStringLiteral("state"), state},
                                      {QStringLiteral("page"), QString::number(page)}};
    auto pending =
        api_.get<NativeGitHubCollection>(QStringLiteral("/api/v1/github/collection"), items, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeGitHubItem> GitHubAPI::gitHubItem(NativeGitHubReference reference, QString token)
{
    const QString path = itemPath(reference);
    auto pending = api_.get<NativeGitHubItem>(path, {}, std::move(token));
    co_return co_await std::move(pending);
}

} // namespace tessary

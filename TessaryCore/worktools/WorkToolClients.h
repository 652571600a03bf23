#pragma once

#include "TessaryCore/worktools/GitHubRecords.h"
#include "TessaryCore/worktools/LinearRecords.h"
#include "TessaryCore/worktools/MondayRecords.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tessary {

// The Monday endpoints the readers call. Every call throws APIError; identifiers that go into a
// path are checked before anything is sent (invalidURL).
class MondayClient {
public:
    virtual ~MondayClient() = default;
    // `query` is always sent, an empty one too; `cursor` only when given.
    virtual QCoro::Task<MondayBoards> mondayBoards(QString query, std::optional<QString> cursor, QString token) = 0;
    virtual QCoro::Task<MondayPage> mondayBoard(QString id, QString query, QString status,
                                                std::optional<QString> cursor, QString token) = 0;
    virtual QCoro::Task<MondayPage> mondayItem(QString boardID, QString itemID, QString token) = 0;
};

class LinearClient {
public:
    virtual ~LinearClient() = default;
    // "after" goes whenever a cursor is given, an empty one too.
    virtual QCoro::Task<LinearCollection> linearIssues(std::optional<QString> after, QString project, QString status,
                                                       QString token) = 0;
    virtual QCoro::Task<LinearIssueResponse> linearIssue(QString id, QString token) = 0;
    virtual QCoro::Task<LinearIssueResponse> updateLinearIssue(QString id, QString stateID, QString token) = 0;
};

class GitHubClient {
public:
    virtual ~GitHubClient() = default;
    // All four query items are always sent.
    virtual QCoro::Task<GitHubCollection> gitHubCollection(GitHubKind kind, QString scope, QString state, qint64 page,
                                                           QString token) = 0;
    virtual QCoro::Task<GitHubItem> gitHubItem(GitHubReference reference, QString token) = 0;
};

} // namespace tessary

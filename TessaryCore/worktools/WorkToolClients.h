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
    virtual QCoro::Task<NativeMondayBoards> mondayBoards(QString query, std::optional<QString> cursor,
                                                         QString token) = 0;
    virtual QCoro::Task<NativeMondayPage> mondayBoard(QString id, QString query, QString status,
                                                      std::optional<QString> cursor, QString token) = 0;
    virtual QCoro::Task<NativeMondayPage> mondayItem(QString boardID, QString itemID, QString token) = 0;
};

class LinearClient {
public:
    virtual ~LinearClient() = default;
    // "after" goes whenever a cursor is given, an empty one too.
    virtual QCoro::Task<NativeLinearCollection> linearIssues(std::optional<QString> after, QString project,
                                                             QString status, QString token) = 0;
    virtual QCoro::Task<NativeLinearIssueResponse> linearIssue(QString id, QString token) = 0;
    virtual QCoro::Task<NativeLinearIssueResponse> updateLinearIssue(QString id, QString stateID, QString token) = 0;
};

class GitHubClient {
public:
    virtual ~GitHubClient() = default;
    // All four query items are always sent.
    virtual QCoro::Task<NativeGitHubCollection> gitHubCollection(NativeGitHubKind kind, QString scope, QString state,
                                                                 qint64 page, QString token) = 0;
    virtual QCoro::Task<NativeGitHubItem> gitHubItem(NativeGitHubReference reference, QString token) = 0;
};

} // namespace tessary

#pragma once

#include "Tessary/api/APIArea.h"
#include "TessaryCore/worktools/WorkToolClients.h"

namespace tessary {

class APIClient;

// Monday boards, a board page and one item over the application's transport.
class MondayAPI : public APIArea<MondayAPI, MondayClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<NativeMondayBoards> mondayBoards(QString query, std::optional<QString> cursor, QString token) override;
    QCoro::Task<NativeMondayPage> mondayBoard(QString id, QString query, QString status, std::optional<QString> cursor,
                                              QString token) override;
    QCoro::Task<NativeMondayPage> mondayItem(QString boardID, QString itemID, QString token) override;
};

// Linear issues with the projects, one issue, and the change of an issue's workflow state.
class LinearAPI : public APIArea<LinearAPI, LinearClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<NativeLinearCollection> linearIssues(std::optional<QString> after, QString project, QString status,
                                                     QString token) override;
    QCoro::Task<NativeLinearIssueResponse> linearIssue(QString id, QString token) override;
    QCoro::Task<NativeLinearIssueResponse> updateLinearIssue(QString id, QString stateID, QString token) override;
};

// A GitHub collection page and one pull request, issue or repository.
class GitHubAPI : public APIArea<GitHubAPI, GitHubClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<NativeGitHubCollection> gitHubCollection(NativeGitHubKind kind, QString scope, QString state,
                                                         qint64 page, QString token) override;
    QCoro::Task<NativeGitHubItem> gitHubItem(NativeGitHubReference reference, QString token) override;

    // "/api/v1/github/repos/<owner>/<repo>[/pulls|/issues/<n>]"; throws invalidURL for a reference that is not valid.
    static QString itemPath(const NativeGitHubReference& reference);
};

} // namespace tessary

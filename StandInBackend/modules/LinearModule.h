#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QJsonObject>
#include <QUuid>

#include <optional>

namespace tessary::standin {

// Linear issues and projects of every account: 2,400 issues in two teams whose workflows have
// states of all five categories and a custom one, 150 projects of which a page lists 100, and
// comments with further pages. A state change is kept per account.
class LinearModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    static constexpr int issueCount = 2400;
    static constexpr int projectCount = 150;
    static constexpr int projectsListed = 100;
    static constexpr int issuesPerPage = 50;
    static QString issueID(int index);
    static QString projectID(int index);

    // The issue as the account sees it now; `detail` adds the team's states and the comments.
    QJsonObject issue(const QUuid& user, int index, bool detail) const;
    // The state id the account's issue is in.
    QString stateOf(const QUuid& user, int index) const;

    // ---- scripts ----
    bool repeatCursor = false;
    // The next change answers this state instead (and keeps it).
    std::optional<QString> nextChangeAnswers;
    // The next change is applied and then answered with 500.
    bool nextChangeFailsAfterApplying = false;

private:
    Response list(const Request& request);
    Response one(const Request& request);
    Response change(const Request& request);

    StandInServer* server_ = nullptr;
    QHash<QUuid, QHash<int, QString>> states_;
};

} // namespace tessary::standin

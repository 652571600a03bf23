#pragma once

#include "StandInBackend/StandInServer.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QUuid>

#include <optional>

namespace tessary::standin {

// Todoist tasks of every account: 3,000 tasks in 12 projects with subtasks, labels, recurring and
// dated tasks (due dates counted from the day the stand-in started), three saved filters, the views
// "today", "all", a project or a filter, searched by content and paged by cursor. An edit and a
// completion really change the account's task.
class TodoistModule : public StandInModule {
public:
    TodoistModule();
    void install(StandInServer& server) override;

    static constexpr int taskCount = 3000;
    static constexpr int projectCount = 12;
    static constexpr int tasksPerPage = 50;
    static QString taskID(int index);
    static QString projectID(int index);
    // The task as the account sees it now.
    QJsonObject task(const QUuid& user, int index) const;

    // ---- scripts ----
    bool repeatCursor = false;
    // The next edit or completion is applied and answered with another task.
    bool nextChangeAnswersAnotherTask = false;

private:
    Response catalog(const Request& request);
    Response list(const Request& request);
    Response one(const Request& request);
    Response edit(const Request& request);
    Response complete(const Request& request);
    // The task a request names: its user and index, or the answer that refuses it.
    struct Target {
        std::optional<Response> refusal;
        QUuid user;
        int index = -1;
    };
    Target target(const Request& request) const;
    QJsonObject detail(const QUuid& user, int index) const;
    QJsonObject seed(int index) const;
    Response changed(const QUuid& user, int index);
    // Keeps the task's change, held in the account's room; the refusal when it does not fit.
    std::optional<Response> keepChange(const QUuid& user, int index, const QJsonObject& task);

    StandInServer* server_ = nullptr;
    QDate today_;
    QHash<QUuid, QHash<int, QJsonObject>> changes_;
};

} // namespace tessary::standin

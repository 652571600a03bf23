#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/HeldAnswers.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <optional>
#include <vector>

namespace tessary::standin {

// The assistant's scheduled tasks of every account: three dozen schedules made up the same every
// run (recurring and one-off, active, paused and completed, of the current chat and earlier ones,
// in several zones). A recurring one has hundreds of runs at the times its expression names, in its
// zone, newest first and paged by cursor; a one-off that is still to come has none, and one that
// came has run once and is completed. Pause, resume and delete change the account's copy.
class ScheduledModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    static constexpr int scheduleCount = 36;
    static constexpr int runsPerPage = 50;
    // Most recurring schedules have run 240 times; every seventh (the second, the ninth, …) began lately
    // and has run 60 times. A one-off has run once when it is completed, else not at all.
    static int runCount(const QString& id);

    // The account's schedules as they stand, in the order listed.
    std::vector<QJsonObject> schedules(const QUuid& user) const;
    std::optional<QJsonObject> schedule(const QUuid& user, const QString& id) const;
    // A schedule of the account's own, added after the made-up ones.
    void addSchedule(const QUuid& user, const QJsonObject& schedule);

    // The stand-in's clock: one-offs to come are after it, runs before it.
    std::optional<QDateTime> now;
    QDateTime currentTime() const;

    // ---- scripts ----
    HeldAnswers held;
    // The next request of the method answers this status (401 marks the session invalid) and changes nothing.
    void failNext(const QByteArray& method, int status) { failures_.push_back({method, status}); }
    // Every runs page hands out the cursor it was asked with, so a reader would see one page for ever.
    bool repeatCursor = false;
    // The next pause, resume or delete is applied and then answered with 500.
    bool nextChangeFailsAfterApplying = false;

private:
    struct Account {
        std::vector<QJsonObject> schedules;
        QSet<QString> deleted;
    };
    Account& account(const QUuid& user);
    std::optional<Response> refuse(const Request& request, QUuid& user);
    Response list(const Request& request);
    Response one(const Request& request);
    Response runs(const Request& request);
    Response change(const Request& request, const QString& action);
    Response remove(const Request& request);

    StandInServer* server_ = nullptr;
    QHash<QUuid, Account> accounts_;
    std::deque<std::pair<QByteArray, int>> failures_;
};

} // namespace tessary::standin

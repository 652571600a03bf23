#pragma once

#include "Tessary/api/APIArea.h"
#include "TessaryCore/scheduled/ScheduledClient.h"

namespace tessary {

class APIClient;

// The assistant's scheduled tasks over the application's transport, under "/api/v1/scheduled".
class ScheduledAPI : public APIArea<ScheduledAPI, ScheduledClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<std::vector<NativeSchedule>> scheduledTasks(bool all, QString token) override;
    QCoro::Task<NativeSchedule> scheduledTask(QString id, QString token) override;
    // "after" is always sent, empty for the first page.
    QCoro::Task<NativeScheduledRuns> scheduledRuns(QString id, std::optional<QString> after, QString token) override;
    // POST with the body {}.
    QCoro::Task<NativeSchedule> updateScheduledTask(QString id, QString action, QString token) override;
    QCoro::Task<> deleteScheduledTask(QString id, QString token) override;

    // "/api/v1/scheduled/" and the id as one path segment; throws invalidURL for an id that can't be
    // one ("", ".", ".."), so nothing is sent and no request reaches the list itself.
    static QString schedulePath(const QString& id);
};

} // namespace tessary

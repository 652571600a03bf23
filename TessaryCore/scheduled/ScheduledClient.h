#pragma once

#include "TessaryCore/scheduled/ScheduledRecords.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// The schedule endpoints the scheduled-task screens use. Every call may throw (the HTTP client
// throws APIError; an id that cannot be one path segment is invalidURL before anything is sent).
// Arguments are taken by value because they must outlive the suspended call.
class ScheduledClient {
public:
    virtual ~ScheduledClient() = default;

    // Every schedule of the user (`all`), or those of the current chat.
    virtual QCoro::Task<std::vector<NativeSchedule>> scheduledTasks(bool all, QString token) = 0;
    virtual QCoro::Task<NativeSchedule> scheduledTask(QString id, QString token) = 0;
    // One page of runs; the first with no cursor.
    virtual QCoro::Task<NativeScheduledRuns> scheduledRuns(QString id, std::optional<QString> after, QString token) = 0;
    // "pause" or "resume"; the schedule as changed.
    virtual QCoro::Task<NativeSchedule> updateScheduledTask(QString id, QString action, QString token) = 0;
    virtual QCoro::Task<> deleteScheduledTask(QString id, QString token) = 0;
};

} // namespace tessary

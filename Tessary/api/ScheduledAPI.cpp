/*
 * Turns each scheduled-task operation into one request and decodes the answer. The calls on a
 * single task build their path with schedulePath first, so a refused id throws inside the
 * coroutine and reaches the caller when it awaits the task.
 */
#include "Tessary/api/ScheduledAPI.h"

#include "Tessary/api/APIClient.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"

namespace tessary {

QString ScheduledAPI::schedulePath(const QString& id)
{
    const QString segment = GoogleCommunicationPresentation::pathID(id);
    if (segment.isEmpty())
        throw APIError::invalidURL();
    return QStringLiteral("/api/v1/scheduled/") + segment;
}

QCoro::Task<std::vector<NativeSchedule>> ScheduledAPI::scheduledTasks(bool all, QString token)
{
    // scope is sent in both cases: all=true gives scope=all, false gives scope=current.
    auto pending = api_.get<NativeSchedulePage>(
        QStringLiteral("/api/v1/scheduled"),
        {{QStringLiteral("scope"), all ? QStringLiteral("all") : QStringLiteral("current")}}, std::move(token));
    NativeSchedulePage page = co_await std::move(pending);
    co_return std::move(page.items);
}

QCoro::Task<NativeSchedule> ScheduledAPI::scheduledTask(QString id, QString token)
{
    auto pending = api_.get<NativeSchedule>(schedulePath(id), {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeScheduledRuns> ScheduledAPI::scheduledRuns(QString id, std::optional<QString> after, QString token)
{
    // For the segment a1 and after "42" this asks for /api/v1/scheduled/a1/invocations with
    // after=42.
    auto pending =
        api_.get<NativeScheduledRuns>(schedulePath(id) + QStringLiteral("/invocations"),
                                      {{QStringLiteral("after"), after.value_or(QString())}}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeSchedule> ScheduledAPI::updateScheduledTask(QString id, QString action, QString token)
{
    // token goes into both calls, so the request has to be built first: perform receives the
    // string by move.
    HTTPRequest request =
        api_.makeRequest(schedulePath(id) + u'/' + action, {}, "POST", QByteArrayLiteral("{}"), token);
    auto pending = api_.perform<NativeSchedule>(std::move(request), std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<> ScheduledAPI::deleteScheduledTask(QString id, QString token)
{
    auto pending = api_.deletePath(schedulePath(id), std::move(token));
    co_await std::move(pending);
}

} // namespace tessary

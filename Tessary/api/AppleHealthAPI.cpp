/*
 * Maps each Health operation to one HTTP request on the transport it was given. Reads go through
 * get and disconnecting through deleteRecord, while upload builds its own POST with makeRequest
 * and hands it to perform. The transport is held by reference, so it must outlive this object and
 * the tasks it has started.
 */
#include "Tessary/api/AppleHealthAPI.h"

#include "TessaryCore/base/UuidText.h"

namespace tessary {

namespace {
// One path serves two operations: GET reads the status and DELETE disconnects, and both answer
// with a status.
const QString statusPath = QStringLiteral("api/v1/health");
}

AppleHealthAPI::AppleHealthAPI(APIClient& api) : api_(api) { }

QCoro::Task<AppleHealthStatus> AppleHealthAPI::status(QString token)
{
    auto task = api_.get<AppleHealthStatus>(statusPath, {}, std::move(token), true);
    co_return co_await std::move(task);
}

QCoro::Task<AppleHealthStatus> AppleHealthAPI::disconnect(QString token)
{
    auto task = api_.deleteRecord<AppleHealthStatus>(statusPath, std::move(token), true);
    co_return co_await std::move(task);
}

QCoro::Task<AppleHealthPage> AppleHealthAPI::records(QString family, qint64 offset, QString token)
{
    // The offset travels as decimal text: 200 is sent as offset=200.
    APIClient::QueryItems items{{QStringLiteral("family"), family},
                                {QStringLiteral("offset"), QString::number(offset)}};
    auto task =
        api_.get<AppleHealthPage>(QStringLiteral("api/v1/health/records"), std::move(items), std::move(token), true);
    co_return co_await std::move(task);
}

QCoro::Task<AppleHealthRecord> AppleHealthAPI::record(QString id, QString token)
{
    // The id has to stay a single path segment; a raw slash in it would name a different endpoint.
    const QString path = QStringLiteral("api/v1/health/records/") + APIClient::pathSegment(id);
    auto task = api_.get<AppleHealthRecord>(path, {}, std::move(token), true);
    co_return co_await std::move(task);
}

QCoro::Task<AppleHealthMetricPage> AppleHealthAPI::metrics(QString metric, QString grouping, QString start, QString end,
                                                           QString token)
{
    APIClient::QueryItems items{{QStringLiteral("metrics"), metric},
                                {QStringLiteral("grouping"), grouping},
                                {QStringLiteral("start"), start},
                                {QStringLiteral("end"), end}};
    auto task = api_.get<AppleHealthMetricPage>(QStringLiteral("api/v1/health/metrics"), std::move(items),
                                                std::move(token), true);
    co_return co_await std::move(task);
}

QCoro::Task<AppleHealthStatus> AppleHealthAPI::upload(QUuid installation, QByteArray batch, QString token)
{
    // The token is passed unmoved here because perform still needs it below; moving it now could
    // leave perform with an empty one.
    HTTPRequest request = api_.makeRequest(QStringLiteral("api/v1/health/sync/") + uuidUpper(installation), {}, "POST",
                                           std::move(batch), token);
    auto task = api_.perform<AppleHealthStatus>(std::move(request), std::move(token), true);
    co_return co_await std::move(task);
}

} // namespace tessary

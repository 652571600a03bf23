/*
 * Reads health data with GET requests below "api/v1/health" and returns the decoded answers.
 * Parameters are taken by value and moved into the query or the call, so a method must not use
 * them again afterwards. Paging is left to the caller, who passes the offset for records.
 */
#include "Tessary/api/NativeHealthAPI.h"

#include "TessaryCore/health/HealthReader.h"

namespace tessary {

QCoro::Task<NativeHealthStatus> NativeHealthAPI::status(QString token)
{
    auto task = api_.get<NativeHealthStatus>(QStringLiteral("api/v1/health"), {}, std::move(token));
    co_return co_await std::move(task);
}

// The name "metrics" is repeated for each entry: {"a", "b"} becomes metrics=a and metrics=b, in
// that order, and an empty vector adds no such item.
QCoro::Task<std::vector<NativeHealthPoint>> NativeHealthAPI::metrics(std::vector<QString> metrics, QString start,
                                                                     QString end, QString grouping, QString token)
{
    APIClient::QueryItems items;
    for (QString& metric : metrics)
        items.append({QStringLiteral("metrics"), std::move(metric)});
    items.append({QStringLiteral("start"), std::move(start)});
    items.append({QStringLiteral("end"), std::move(end)});
    items.append({QStringLiteral("grouping"), std::move(grouping)});
    auto task = api_.get<HealthMetricPage>(QStringLiteral("api/v1/health/metrics"), std::move(items), std::move(token));
    HealthMetricPage page = co_await std::move(task);
    // A member of a local is not moved implicitly; without std::move the whole vector would be
    // copied.
    co_return std::move(page.points);
}

QCoro::Task<AppleHealthPage> NativeHealthAPI::records(QString family, std::optional<qint64> offset, QString token)
{
    APIClient::QueryItems items{{QStringLiteral("family"), std::move(family)}};
    // Tests presence, not value: an offset of 0 is still sent as "0".
    if (offset)
        items.append({QStringLiteral("offset"), QString::number(*offset)});
    auto task = api_.get<AppleHealthPage>(QStringLiteral("api/v1/health/records"), std::move(items), std::move(token));
    co_return co_await std::move(task);
}

QCoro::Task<AppleHealthRecord> NativeHealthAPI::record(QString id, QString token)
{
    const QString path = QStringLiteral("api/v1/health/records/") + APIClient::pathSegment(id);
    auto task = api_.get<AppleHealthRecord>(path, {}, std::move(token));
    co_return co_await std::move(task);
}

} // namespace tessary

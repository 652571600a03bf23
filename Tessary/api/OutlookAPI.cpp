/*
 * Fetches a span of the Outlook agenda or a single event, each with one GET whose inputs travel in
 * the query.
 */
#include "Tessary/api/OutlookAPI.h"

namespace tessary {

QCoro::Task<NativeOutlookPage> OutlookAPI::agenda(QString start, QString end, std::optional<QString> cursor,
                                                  QString token)
{
    // Start and end are passed on as given; their form and order are not checked here.
    APIClient::QueryItems items{{QStringLiteral("start"), start}, {QStringLiteral("end"), end}};
    APIClient::addCursor(items, cursor);
    auto pending =
        api_.get<NativeOutlookPage>(QStringLiteral("/api/v1/connections/outlook/agenda"), items, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeOutlookEvent> OutlookAPI::outlookEvent(QString id, QString token)
{
    // The id is a query value, so it needs no pathSegment() call, unlike ids placed in a path.
    auto pending = api_.get<NativeOutlookEvent>(QStringLiteral("/api/v1/connections/outlook/event"),
                                                {{QStringLiteral("id"), id}}, std::move(token));
    co_return co_await std::move(pending);
}

} // namespace tessary

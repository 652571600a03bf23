/*
 * Fetches a page of trips and the detail of one trip. The list goes straight to api_, while the
 * detail request is handed to reads_ as a closure.
 */
#include "Tessary/api/TripsAPI.h"

#include "Tessary/api/APIClient.h"

namespace tessary {

TripsAPI& TripsAPI::shared()
{
    // Created on first use and never deleted, so no destructor of it runs at exit.
    static TripsAPI* api = new TripsAPI(APIClient::shared(), NativeTripReads::shared());
    return *api;
}

QCoro::Task<NativeTripPage> TripsAPI::trips(qint64 offset, QString token)
{
    // A negative offset is clamped: -20 is sent as offset=0, 40 as offset=40.
    const APIClient::QueryItems items{{QStringLiteral("offset"), QString::number(std::max<qint64>(offset, 0))}};
    auto pending = api_.get<NativeTripPage>(QStringLiteral("/api/v1/trips"), items, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeTripDetail> TripsAPI::tripDetail(QString id, QString token, bool checkEligibility)
{
    // The id rule leaves nothing to escape: an id that could change the endpoint is refused here.
    if (!acceptableTripID(id))
        throw APIError::invalidURL();
    const QString path = QStringLiteral("/api/v1/trips/") + id;
    const APIClient::QueryItems items{
        {QStringLiteral("check_eligibility"), checkEligibility ? QStringLiteral("true") : QStringLiteral("false")}};
    // The closure holds the client by reference and its own copies of the rest, so it needs
    // neither this object nor this coroutine's frame.
    APIClient& api = api_;
    auto pending = reads_.read([&api, path, items, token] { return api.get<NativeTripDetail>(path, items, token); });
    co_return co_await std::move(pending);
}

} // namespace tessary

#pragma once

#include "TessaryCore/travel/NativeTripModels.h"

#include <QCoroTask>
#include <QString>

#include <exception>

namespace tessary {

// The two trip reads. Both throw APIError; a detail read of an id that is not acceptable throws
// invalidURL before anything is sent, and one whose caller was cancelled before it got its turn
// throws TripReadCancelled without a request.
class TripsClient {
public:
    virtual ~TripsClient() = default;

    // One page of references from `offset` (a negative offset reads from 0).
    virtual QCoro::Task<NativeTripPage> trips(qint64 offset, QString token) = 0;
    virtual QCoro::Task<NativeTripDetail> tripDetail(QString id, QString token, bool checkEligibility) = 0;
};

// A detail read whose caller gave up before its turn came.
struct TripReadCancelled : std::exception {
    const char* what() const noexcept override { return "trip read cancelled"; }
};

// 1 to 255 bytes, each an ASCII letter, digit, "_" or "-": such an id needs no escaping in a path.
bool acceptableTripID(QStringView id);

// Lost access: unauthorized or HTTP 401.
bool tripAccessLost(const std::exception_ptr& error);
// Lost access, or the booking is gone (HTTP 404).
bool tripUnavailable(const std::exception_ptr& error);

} // namespace tessary

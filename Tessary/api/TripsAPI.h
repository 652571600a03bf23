#pragma once

#include "TessaryCore/travel/NativeTripReads.h"
#include "TessaryCore/travel/TripsClient.h"

namespace tessary {

class APIClient;

// The trip list and detail reads over the application's transport; every detail read of the
// application passes the one shared gate.
class TripsAPI : public TripsClient {
public:
    TripsAPI(APIClient& api, NativeTripReads& reads) : api_(api), reads_(reads) { }
    static TripsAPI& shared();

    QCoro::Task<NativeTripPage> trips(qint64 offset, QString token) override;
    QCoro::Task<NativeTripDetail> tripDetail(QString id, QString token, bool checkEligibility) override;

private:
    APIClient& api_;
    NativeTripReads& reads_;
};

} // namespace tessary

#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/HeldAnswers.h"

#include <QHash>
#include <QJsonObject>
#include <QUuid>

#include <vector>

namespace tessary::standin {

// Trips at the stand-in, per account: dozens of bookings (flights with stops, hotels, trains,
// cancelled and changed ones) paged by 8, each booking's detail, and change and refund
// eligibility that moves on with every re-check. Carrier logos (SVG and PNG) and hotel photos are
// served beside them. Tests script failures and held answers through the server's scripts.
class TripsModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    static constexpr int defaultTripCount = 36;
    static constexpr int pageSize = 8;

    // How many bookings a new account gets.
    int tripCount = defaultTripCount;
    // A reference listed twice on the second page, as a backend that pages unstably would.
    bool repeatAcrossPages = true;
    // Lists and details held back for tests.
    HeldAnswers held;

    // ---- state, for tests ----
    int eligibilityChecks(const QUuid& user) const { return checks_.value(user); }
    // The booking reference of trip `index` (0 for the newest).
    static QString bookingReference(int index);
    static QString tripID(int index);

private:
    Response list(const Request& request);
    Response detail(const Request& request);
    Response logo(const Request& request);
    Response photo(const Request& request);
    QJsonObject tripDetail(int index, int checks) const;
    QString assetURL(const QString& path) const;

    StandInServer* server_ = nullptr;
    QHash<QUuid, int> checks_;
};

} // namespace tessary::standin

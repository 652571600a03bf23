#pragma once

#include "StandInBackend/modules/TripsModule.h"
#include "Tessary/api/TripsAPI.h"
#include "tests/vault/VaultFixture.h"

#include <memory>

namespace tessary::test {

// The vault's fixture with the trips client beside it, on the same transport, with a gate of its own.
class TravelFixture : public VaultFixture {
protected:
    void SetUp() override
    {
        VaultFixture::SetUp();
        trips = std::make_unique<TripsAPI>(*client, reads);
    }

    standin::TripsModule& tripsModule() { return server->module<standin::TripsModule>(); }

    NativeTripReads reads;
    std::unique_ptr<TripsAPI> trips;
};

} // namespace tessary::test

#pragma once

#include "StandInBackend/modules/TripsModule.h"
#include "Tessary/api/TripsAPI.h"
#include "Tessary/features/travel/TripsScreens.h"
#include "Tessary/features/travel/ui/NativeTripsView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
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

// The trips mini app as the feature builds it: its page stack, and the list as its first page.
struct TripsApp {
    explicit TripsApp(TripsSession& session)
        : stack(TripsScreen::miniApp(session)), list(qobject_cast<NativeTripsView*>(stack->root()))
    {
    }
    std::unique_ptr<MiniAppPageStack> stack;
    NativeTripsView* list;
};

} // namespace tessary::test

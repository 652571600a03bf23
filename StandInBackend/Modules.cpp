#include "StandInBackend/StandInServer.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/AnalyticsModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "StandInBackend/modules/DeviceModule.h"
#include "StandInBackend/modules/PhoneCallModule.h"

namespace tessary::standin {

void installModules(StandInServer& server)
{
    server.addModule(std::make_unique<AccountModule>());
    server.addModule(std::make_unique<DeviceModule>());
    server.addModule(std::make_unique<ConversationModule>());
    server.addModule(std::make_unique<PhoneCallModule>());
    server.addModule(std::make_unique<AnalyticsModule>());
}

} // namespace tessary::standin

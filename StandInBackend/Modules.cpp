#include "StandInBackend/StandInServer.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "StandInBackend/modules/DeviceModule.h"
#include "StandInBackend/modules/PhoneCallModule.h"
#include "StandInBackend/modules/VoiceModule.h"

namespace tessary::standin {

void installModules(StandInServer& server)
{
    server.addModule(std::make_unique<AccountModule>());
    server.addModule(std::make_unique<DeviceModule>());
    server.addModule(std::make_unique<ConversationModule>());
    server.addModule(std::make_unique<PhoneCallModule>());
    server.addModule(std::make_unique<VoiceModule>());
}

} // namespace tessary::standin

#include "StandInBackend/StandInServer.h"

#include "StandInBackend/modules/AccountModule.h"

namespace tessary::standin {

void installModules(StandInServer& server)
{
    server.addModule(std::make_unique<AccountModule>());
}

} // namespace tessary::standin

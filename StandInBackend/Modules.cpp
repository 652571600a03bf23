#include "StandInBackend/StandInServer.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/AnalyticsModule.h"
#include "StandInBackend/modules/AssistantCalendarModule.h"
#include "StandInBackend/modules/AssistantEmailModule.h"
#include "StandInBackend/modules/AssistantModule.h"
#include "StandInBackend/modules/BrowserModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/ContactsModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "StandInBackend/modules/DeviceModule.h"
#include "StandInBackend/modules/DictationSettingsModule.h"
#include "StandInBackend/modules/FilesModule.h"
#include "StandInBackend/modules/GoogleFilesModule.h"
#include "StandInBackend/modules/GoogleModule.h"
#include "StandInBackend/modules/GitHubModule.h"
#include "StandInBackend/modules/GranolaModule.h"
#include "StandInBackend/modules/HealthModule.h"
#include "StandInBackend/modules/LinearModule.h"
#include "StandInBackend/modules/LinkModule.h"
#include "StandInBackend/modules/MondayModule.h"
#include "StandInBackend/modules/NotionModule.h"
#include "StandInBackend/modules/InvitesModule.h"
#include "StandInBackend/modules/NaturalModule.h"
#include "StandInBackend/modules/PhoneCallModule.h"
#include "StandInBackend/modules/PhoneContactsModule.h"
#include "StandInBackend/modules/QuickBooksModule.h"
#include "StandInBackend/modules/QuilletModule.h"
#include "StandInBackend/modules/QuilletStreamModule.h"
#include "StandInBackend/modules/ScheduledModule.h"
#include "StandInBackend/modules/SideChatModule.h"
#include "StandInBackend/modules/SmsModule.h"
#include "StandInBackend/modules/SupportModule.h"
#include "StandInBackend/modules/TodoistModule.h"
#include "StandInBackend/modules/TripsModule.h"
#include "StandInBackend/modules/UpdatesModule.h"
#include "StandInBackend/modules/VaultRequestModule.h"
#include "StandInBackend/modules/VaultModule.h"
#include "StandInBackend/modules/VoiceModule.h"

namespace tessary::standin {

// Call it once per server: each call builds new instances and would add the whole set again.
void installModules(StandInServer& server)
{
    // Each module is built without arguments and moved into addModule(), so this function keeps no
    // pointer to any of them. A new module needs its header included above as well as a line here.
    server.addModule(std::make_unique<AccountModule>());
    server.addModule(std::make_unique<DeviceModule>());
    // Before the conversation module: the file library answers its own content addresses.
    server.addModule(std::make_unique<FilesModule>());
    // Held in place from both sides: the file library has to stay above it and the vault requests
    // below it.
    server.addModule(std::make_unique<ConversationModule>());
    server.addModule(std::make_unique<PhoneCallModule>());
    server.addModule(std::make_unique<SideChatModule>());
    server.addModule(std::make_unique<BrowserModule>());
    server.addModule(std::make_unique<VoiceModule>());
    server.addModule(std::make_unique<AnalyticsModule>());
    server.addModule(std::make_unique<AssistantModule>());
    server.addModule(std::make_unique<InvitesModule>());
    server.addModule(std::make_unique<PhoneContactsModule>());
    server.addModule(std::make_unique<ContactsModule>());
    server.addModule(std::make_unique<SmsModule>());
    // After the conversation module, whose replies it extends; before the connections module, whose
    // routes share the set-up previews' prefix.
    server.addModule(std::make_unique<VaultRequestModule>());
    // Before the connections module, whose provider routes sit on the same prefix.
    server.addModule(std::make_unique<GoogleModule>());
    // No note ties the position of this module or the five after it. Before moving one past the
    // connections module, compare its routes with the provider prefix described here.
    server.addModule(std::make_unique<AssistantEmailModule>());
    server.addModule(std::make_unique<AssistantCalendarModule>());
    server.addModule(std::make_unique<GoogleFilesModule>());
    server.addModule(std::make_unique<NaturalModule>());
    server.addModule(std::make_unique<LinkModule>());
    server.addModule(std::make_unique<HealthModule>());
    // Before the connections module, whose provider route would answer QuickBooks' status too.
    server.addModule(std::make_unique<QuickBooksModule>());
    // Three modules above rely on being added before this one: VaultRequestModule, GoogleModule
    // and QuickBooksModule. Moving it above any of them would let its broader provider routes
    // compete for addresses they are meant to answer.
    server.addModule(std::make_unique<ConnectionsModule>());
    // From here to VaultModule no order is noted. A module added to this stretch with routes that
    // overlap another's should get a note like those above, since the calls alone do not show the
    // dependency.
    server.addModule(std::make_unique<SupportModule>());
    server.addModule(std::make_unique<UpdatesModule>());
    server.addModule(std::make_unique<MondayModule>());
    server.addModule(std::make_unique<LinearModule>());
    server.addModule(std::make_unique<GitHubModule>());
    server.addModule(std::make_unique<GranolaModule>());
    server.addModule(std::make_unique<TodoistModule>());
    server.addModule(std::make_unique<NotionModule>());
    server.addModule(std::make_unique<ScheduledModule>());
    server.addModule(std::make_unique<TripsModule>());
    server.addModule(std::make_unique<VaultModule>());
    // Before the dictation service: its job reads take any name after "dictations/".
    server.addModule(std::make_unique<DictationSettingsModule>());
    // A fixed name under "dictations/" has to belong to a module added before the one that takes
    // any name there, or it would be read as a job.
    server.addModule(std::make_unique<QuilletModule>());
    server.addModule(std::make_unique<QuilletStreamModule>());
}

} // namespace tessary::standin

#pragma once

#include "Tessary/platform/contacts/EBookIncludes.h"
#include "TessaryCore/contacts/PhoneContactRecords.h"

namespace tessary {

// One parsed card as an upload record; `fallbackIdentifier` names a card that carries no UID.
PhoneContactRecord phoneContactRecord(EContact* contact, const QString& fallbackIdentifier);

} // namespace tessary

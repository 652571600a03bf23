#pragma once

#include "Tessary/addressbook/EBookIncludes.h"
#include "Tessary/platform/contacts/AddressBookPart.h"
#include "TessaryCore/contacts/PhoneContactRecords.h"

namespace tessary {

inline constexpr qint64 photoFileMaxBytes = 16 * 1024 * 1024;

// One parsed card as an upload record; `fallbackIdentifier` names a card that carries no UID. A
// picture linked as a local file is read only through `photoFiles`, for cards of the address-book
// service, which stores pictures that way; without it (a vCard file's cards) links are never followed.
PhoneContactRecord phoneContactRecord(EContact* contact, const QString& fallbackIdentifier,
                                      const AddressBookReader* photoFiles = nullptr);

// Whether a parsed card stays within one card's budget: its number of fields and their bytes.
bool phoneContactCardWithinBudget(EContact* contact);

} // namespace tessary

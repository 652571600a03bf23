#pragma once

#include "Tessary/platform/contacts/AddressBookPart.h"

namespace tessary {

// The reads behind the address-book part, through the address-book library; both block.
// One choice, its records handed to `reader` as they are read, up to one contact past the limit
// (then "too many").
AddressBookReadOutcome readAddressBookChoice(const AddressBookChoice& choice, const AddressBookReader& reader);
// The enabled address books of the desktop's accounts; none when the registry cannot be reached.
std::vector<AddressBookSourceInfo> listDesktopAddressBooks();

} // namespace tessary

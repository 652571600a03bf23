#pragma once

#include "Tessary/addressbook/EBookIncludes.h"
#include "TessaryCore/contacts/PhoneContactRecords.h"

namespace tessary {

// Whether a picture linked as a local file is read: only for cards of the address-book service,
// which stores pictures that way; a vCard file's links are never followed.
enum class PhotoFiles { ignored, serviceStore };
inline constexpr qint64 photoFileMaxBytes = 16 * 1024 * 1024;

// One parsed card as an upload record; `fallbackIdentifier` names a card that carries no UID.
PhoneContactRecord phoneContactRecord(EContact* contact, const QString& fallbackIdentifier,
                                      PhotoFiles photoFiles = PhotoFiles::ignored);

} // namespace tessary

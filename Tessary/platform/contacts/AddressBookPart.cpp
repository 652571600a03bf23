/*
 * Finds the address-book plug-in by name, giving null unless it implements the interface.
 */
#include "Tessary/platform/contacts/AddressBookPart.h"

#include "Tessary/platform/PluginFolder.h"

namespace tessary {

AddressBookPart* AddressBookPart::shared()
{
    return qobject_cast<AddressBookPart*>(PluginFolder::part(QStringLiteral("TessaryAddressBook")));
}

} // namespace tessary

// The desktop's address-book library behind the application's address-book part.
#include "Tessary/addressbook/AddressBookReading.h"

#include <QObject>

namespace tessary {

// Keeps no state: both methods pass straight on to free functions. `Q_INTERFACES` lets
// `qobject_cast` reach the part from a plain `QObject`, and `Q_OBJECT` in a source file needs the
// moc include below.
class AddressBookPlugin final : public QObject, public AddressBookPart {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TessaryAddressBookPart_iid)
    Q_INTERFACES(tessary::AddressBookPart)
public:
    AddressBookReadOutcome read(const AddressBookChoice& choice, const AddressBookReader& reader) override
    {
        return readAddressBookChoice(choice, reader);
    }
    std::vector<AddressBookSourceInfo> desktopSources() override { return listDesktopAddressBooks(); }
};

} // namespace tessary

#include "AddressBookPlugin.moc"

#pragma once

#include "TessaryCore/contacts/PhoneContactRecords.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <vector>

namespace tessary {

// One address book of the desktop's accounts, as the chooser lists it.
struct AddressBookSourceInfo {
    QString uid;
    QString name;
};

// What the user picked in the chooser: the desktop's address books, or a vCard file or folder;
// with `subset`, only those contacts (by identifier) are shared.
struct AddressBookChoice {
    enum class Kind { desktop, vcard };
    Kind kind = Kind::desktop;
    QStringList sources; // address-book uids, for desktop
    QString path; // file or folder, for vcard
    QStringList subset;
};

// What one read of a choice gave: its records, or why there are none.
struct AddressBookReadOutcome {
    enum class Failure { none, tooLarge, tooMany, failed };
    std::vector<PhoneContactRecord> records;
    Failure failure = Failure::none;
    // For `failed`: the address-book library's error (of the "AddressBook" domain).
    qint64 code = 0;
    QString message;
};

inline constexpr qint64 addressBookMaxVCardFileBytes = 64 * 1024 * 1024;

// The desktop's address-book library (and the forty-odd libraries it brings), a plug-in loaded the
// first time an address book is listed or read. Its calls block: make them off the window's
// thread, with the part found on it.
class AddressBookPart {
public:
    virtual ~AddressBookPart() = default;

    virtual AddressBookReadOutcome read(const AddressBookChoice& choice) = 0;
    // The address books of the desktop's accounts.
    virtual std::vector<AddressBookSourceInfo> desktopSources() = 0;

    // The part, loaded on first use (window's thread only); null when it cannot be loaded.
    static AddressBookPart* shared();
};

} // namespace tessary

#define TessaryAddressBookPart_iid "com.tessaryhq.Tessary.AddressBookPart/1"
Q_DECLARE_INTERFACE(tessary::AddressBookPart, TessaryAddressBookPart_iid)

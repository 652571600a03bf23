#pragma once

#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/contacts/PhoneContactRecords.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <functional>
#include <variant>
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

// How one read of a choice ended: the records went to the reader's `keep` as they were read; here
// is why there are no more, and what was left out (cards past their budget, entries of a chosen
// folder that were not read).
struct AddressBookReadOutcome {
    enum class Failure { none, tooLarge, tooMany, failed };
    Failure failure = Failure::none;
    // For `failed`: the address-book library's error (of the "AddressBook" domain).
    qint64 code = 0;
    QString message;
    qsizetype skippedContacts = 0;
    qsizetype skippedFiles = 0;
};

// What a read hands back as it goes, and the one way it opens files: the application's reader of
// regular files, which never follows a link, never waits on a pipe or device and reads no more than
// asked.
struct AddressBookReader {
    // Takes one record, in order; false stops the read there.
    std::function<bool(PhoneContactRecord)> keep;
    std::function<std::variant<QByteArray, PrivateFiles::ReadRefusal>(const QString& path, qint64 maxBytes)> readFile;
};

// All the vCard files of one choice together; a larger choice is too large.
inline constexpr qint64 addressBookMaxReadBytes = 64 * 1024 * 1024;
// One card: its text, and its fields. A larger card is left out, and counted; a picture that would
// take its card past the budget is left out alone, and the card read without it.
inline constexpr qsizetype addressBookMaxCardBytes = 512 * 1024;
inline constexpr qsizetype addressBookMaxCardFields = 1000;

// The desktop's address-book library (and the forty-odd libraries it brings), a plug-in loaded the
// first time an address book is listed or read. Its calls block: make them off the window's
// thread, with the part found on it.
class AddressBookPart {
public:
    virtual ~AddressBookPart() = default;

    virtual AddressBookReadOutcome read(const AddressBookChoice& choice, const AddressBookReader& reader) = 0;
    // The address books of the desktop's accounts.
    virtual std::vector<AddressBookSourceInfo> desktopSources() = 0;

    // The part, loaded on first use (window's thread only); null when it cannot be loaded.
    static AddressBookPart* shared();
};

} // namespace tessary

#define TessaryAddressBookPart_iid "com.tessaryhq.Tessary.AddressBookPart/2"
Q_DECLARE_INTERFACE(tessary::AddressBookPart, TessaryAddressBookPart_iid)

#pragma once

#include "TessaryCore/contacts/AddressBookProvider.h"
#include "TessaryCore/contacts/PhoneContactReading.h"

#include <QFileSystemWatcher>
#include <QStringList>

#include <functional>
#include <optional>

class QSettings;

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
    QString path;        // file or folder, for vcard
    QStringList subset;
};

// The desktop's address book behind the sync: its access is what the user chose in the source
// chooser (not determined until then, authorised for a chosen source, limited for a chosen
// subset, denied when the chooser closed without a choice). Reads off the window's thread.
class DesktopAddressBook : public AddressBookProvider, public PhoneContactReading {
    Q_OBJECT
public:
    // Shows the chooser and resolves with the user's choice, none when they closed it.
    using Chooser = std::function<QCoro::Task<std::optional<AddressBookChoice>>()>;

    explicit DesktopAddressBook(QSettings& settings, QObject* parent = nullptr);

    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

    AddressBookAuthorization authorization() const override;
    QCoro::Task<> requestAccess() override;
    // Shows the chooser again whatever was chosen before.
    QCoro::Task<> chooseAgain();
    std::optional<AddressBookChoice> choice() const;
    void setChoice(const std::optional<AddressBookChoice>& choice);

    QCoro::Task<std::vector<PhoneContactRecord>> readAll() override;

    // Reads one choice on the calling thread; throws the read or too-large error.
    static std::vector<PhoneContactRecord> readChoice(const AddressBookChoice& choice);
    // The address books of the desktop's accounts; blocking, call off the window's thread.
    static std::vector<AddressBookSourceInfo> desktopSources();

    static constexpr qint64 maxVCardFileBytes = 64 * 1024 * 1024;

private:
    void watch();

    QSettings& settings_;
    Chooser chooser_;
    QFileSystemWatcher watcher_;
    QString watched_;
};

} // namespace tessary

#pragma once

#include "Tessary/platform/contacts/AddressBookPart.h"
#include "TessaryCore/contacts/AddressBookProvider.h"
#include "TessaryCore/contacts/PhoneContactReading.h"

#include <QFileSystemWatcher>
#include <QStringList>

#include <functional>
#include <optional>

class QSettings;

namespace tessary {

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

    // Reads one choice on the calling thread through the part (found on the window's thread);
    // throws the read, too-many or too-large error.
    static std::vector<PhoneContactRecord> readChoice(const AddressBookChoice& choice, AddressBookPart* part);
    // The same with the part found here: on the window's thread only.
    static std::vector<PhoneContactRecord> readChoice(const AddressBookChoice& choice);
    // The address books of the desktop's accounts; blocking, call off the window's thread.
    static std::vector<AddressBookSourceInfo> desktopSources(AddressBookPart* part);

    static constexpr qint64 maxVCardFileBytes = addressBookMaxVCardFileBytes;

private:
    void watch();

    QSettings& settings_;
    Chooser chooser_;
    QFileSystemWatcher watcher_;
    QString watched_;
};

} // namespace tessary

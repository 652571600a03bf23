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

    QCoro::Task<PhoneContactUpload> readSnapshot(PhoneContactSnapshotHead head) override;

    // Reads one choice on the calling thread through the part (found on the window's thread),
    // handing each record to `keep`; throws the read or too-many error. Tells what was left out.
    static AddressBookReadOutcome readChoice(const AddressBookChoice& choice, AddressBookPart* part,
                                             const std::function<bool(PhoneContactRecord)>& keep);
    // The same with the part found here: on the window's thread only.
    static AddressBookReadOutcome readChoice(const AddressBookChoice& choice,
                                             const std::function<bool(PhoneContactRecord)>& keep);
    // The upload body of one choice, read and encoded on the calling thread, the read stopping as
    // soon as the body would pass its cap; throws the read, too-many or too-large error.
    static PhoneContactUpload snapshotOf(const AddressBookChoice& choice, AddressBookPart* part,
                                         const PhoneContactSnapshotHead& head);
    // The address books of the desktop's accounts; blocking, call off the window's thread.
    static std::vector<AddressBookSourceInfo> desktopSources(AddressBookPart* part);

private:
    void watch();

    QSettings& settings_;
    Chooser chooser_;
    QFileSystemWatcher watcher_;
    QString watched_;
};

} // namespace tessary

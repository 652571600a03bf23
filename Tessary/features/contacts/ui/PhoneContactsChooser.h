#pragma once

#include "Tessary/platform/contacts/DesktopAddressBook.h"
#include "Tessary/ui/kit/KitSheet.h"

#include <QDialog>

#include <optional>

class QVBoxLayout;

namespace tessary {

// The access request of the desktop's address book: the user picks one of the desktop's address
// books, or a vCard file through the desktop's file chooser; closing it chooses nothing.
class PhoneContactsChooser : public KitSheet {
    Q_OBJECT
public:
    explicit PhoneContactsChooser(QWidget* parent = nullptr);

    const std::optional<AddressBookChoice>& choice() const { return choice_; }

    // Shows the chooser over `parent` and resolves with what the user chose.
    static QCoro::Task<std::optional<AddressBookChoice>> ask(QWidget* parent);

    // Adds the desktop's address books as the registry names them, once it has answered.
    void listSources(const std::vector<AddressBookSourceInfo>& sources);

private:
    void chooseFile();
    void choose(AddressBookChoice choice);

    QVBoxLayout* sources_ = nullptr;
    std::optional<AddressBookChoice> choice_;
};

} // namespace tessary

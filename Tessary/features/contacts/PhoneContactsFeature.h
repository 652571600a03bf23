#pragma once

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QObject;
class QSettings;
class QWidget;

namespace tessary {

class DesktopAddressBook;
class PhoneContactSync;

// The address-book sync of this installation: the one store, made on first use, and its screens.
namespace PhoneContactsFeature {

// Where the store keeps its two keys and the address book the user's choice.
void install(QSettings& defaults);

// The one store, made on first use; the address book's change notice runs its pass.
PhoneContactSync& sync();
DesktopAddressBook& addressBook();
// Whether the store was made (start-up makes it only for a signed-in account).
bool started();

// Binds the store to the account (made only when there is one or it exists already) and runs a pass.
void bind(const std::optional<QString>& token, const std::optional<QUuid>& userID);
// A pass, when the store exists and is bound.
void syncNow();

// The contacts connection screen; `assistantName` is read at each drawing.
QWidget* screen(std::function<QString()> assistantName, QWidget* parent);

// Runs `changed` (in `context`) whenever the store changed.
void watch(QObject* context, std::function<void()> changed);

} // namespace PhoneContactsFeature

} // namespace tessary

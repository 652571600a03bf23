#pragma once

#include <QCoroTask>
#include <QObject>

namespace tessary {

// What the user allowed of the desktop's address book. The values are the wire-compatible
// numbers the sync relies on.
enum class AddressBookAuthorization : int {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorized = 3,
    limited = 4,
};

inline bool addressBookReadable(AddressBookAuthorization a)
{
    return a == AddressBookAuthorization::authorized || a == AddressBookAuthorization::limited;
}

// The address book the phone-contacts sync reads: its authorisation, the access request and a
// notice when its content changed.
class AddressBookProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual AddressBookAuthorization authorization() const = 0;
    // Asks the user for access and resolves once they answered (the answer is read back through
    // authorization()). Throws when the request itself failed.
    virtual QCoro::Task<> requestAccess() = 0;

signals:
    // The address book's content or the access to it changed.
    void changed();
};

} // namespace tessary

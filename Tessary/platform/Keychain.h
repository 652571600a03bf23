#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tessary {

// Generic-password items addressed by service and account. Every call is awaited: nothing waits on
// the keyring's service, which may take its time while the desktop asks the user to unlock it.
// Calls on one keychain are carried out in the order they were made. Implementations never fall
// back to storing secrets in plain files.
class Keychain {
public:
    enum class Status { success, notFound, failure };

    struct ReadResult {
        Status status = Status::notFound;
        QByteArray data;
    };

    virtual ~Keychain() = default;

    virtual QCoro::Task<ReadResult> read(QString service, QString account) = 0;
    // Creates the item or replaces its data in one step; an existing item is never removed first.
    virtual QCoro::Task<Status> write(QString service, QString account, QByteArray data) = 0;
    // Removing an absent item is not a failure (success or notFound, as the backend reports it).
    virtual QCoro::Task<Status> remove(QString service, QString account) = 0;

    // The desktop's Secret Service.
    static Keychain& system();
};

} // namespace tessary

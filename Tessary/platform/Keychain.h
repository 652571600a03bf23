#pragma once

#include <QByteArray>
#include <QString>

namespace tessary {

// Generic-password items addressed by service and account. Every call answers before it returns
// (a change the desktop's keyring holds may still be made later: SecretServiceKeychain).
// Implementations never fall back to storing secrets in plain files.
class Keychain {
public:
    enum class Status { success, notFound, failure };

    struct ReadResult {
        Status status = Status::notFound;
        QByteArray data;
    };

    virtual ~Keychain() = default;

    virtual ReadResult read(const QString& service, const QString& account) = 0;
    // Creates the item or replaces its data in one step; an existing item is never removed first.
    virtual Status write(const QString& service, const QString& account, const QByteArray& data) = 0;
    // Removing an absent item is not a failure (success or notFound, as the backend reports it).
    virtual Status remove(const QString& service, const QString& account) = 0;

    // The desktop's Secret Service.
    static Keychain& system();
};

} // namespace tessary

#pragma once

#include "Tessary/platform/Keychain.h"

#include <chrono>
#include <functional>
#include <memory>

namespace tessary {

// Keychain items in the freedesktop Secret Service (through QtKeychain). Without a running
// service every call fails; there is no plain-text fallback.
//
// The service may hold an operation while it asks the user to create or unlock the keyring, for
// as long as the user takes. Writes and removals therefore run one at a time, in the order they
// were asked for, and a caller waits for its own at most `patience`: past it the call answers
// failure (nothing is stored yet) and the operation completes later, still in order. Until then
// reads of that item answer what was last asked for it, and reads of others wait no longer than
// `patience` either.
class SecretServiceKeychain final : public Keychain {
public:
    struct Operation {
        enum class Kind { read, write, remove } kind = Kind::read;
        QString service;
        QString account;
        QByteArray data;
    };
    // Called once, at once or much later, with the outcome (and the data of a read).
    using Done = std::function<void(Status status, const QByteArray& data)>;
    // Starts one operation of the service; QtKeychain's unless another is given (tests).
    using Backend = std::function<void(const Operation& operation, Done done)>;

    // A healthy service answers in milliseconds; past this the user is being asked something.
    static constexpr std::chrono::milliseconds defaultPatience{500};

    explicit SecretServiceKeychain(Backend backend = {}, std::chrono::milliseconds patience = defaultPatience);
    ~SecretServiceKeychain() override;

    ReadResult read(const QString& service, const QString& account) override;
    Status write(const QString& service, const QString& account, const QByteArray& data) override;
    Status remove(const QString& service, const QString& account) override;

    // Writes and removals asked for and not yet answered by the service.
    int pendingChanges() const;

private:
    struct State;
    Status change(Operation operation);

    std::shared_ptr<State> m_state;
    std::chrono::milliseconds m_patience;
};

} // namespace tessary

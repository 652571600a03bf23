#pragma once

#include "Tessary/platform/Keychain.h"

#include <QString>

#include <optional>

namespace tessary {

// The session's keychain items: service "com.tessary.app", one item per account name. Each call is
// awaited; the store only names the keychain, which must outlive the calls.
class KeychainStore {
public:
    static constexpr const char* service = "com.tessary.app";
    static constexpr const char* authTokenKey = "authToken";
    static constexpr const char* authUserIDKey = "authUserID";

    explicit KeychainStore(Keychain& keychain = Keychain::system()) : keychain_(keychain) { }

    // The stored text; none when absent, unreadable or not UTF-8.
    QCoro::Task<std::optional<QString>> string(QString key) const;
    // Replaces the value in one step. False when the keychain refused the write; the previous
    // value, if any, is then still stored.
    QCoro::Task<bool> set(QString value, QString key) const;
    QCoro::Task<> deleteKey(QString key) const;

    // The account name of the push binding for a backend.
    static QString pushBindingKey(const QString& apiBaseURL);

private:
    Keychain& keychain_;
};

} // namespace tessary

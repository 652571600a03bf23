#pragma once

#include "Tessary/platform/Keychain.h"

#include <QString>

#include <optional>

namespace tessary {

// The session's keychain items: service "com.tessary.app", one item per account name.
class KeychainStore {
public:
    static constexpr const char* service = "com.tessary.app";
    static constexpr const char* authTokenKey = "authToken";
    static constexpr const char* authUserIDKey = "authUserID";

    explicit KeychainStore(Keychain& keychain = Keychain::system()) : m_keychain(keychain) {}

    // The stored text; none when absent, unreadable or not UTF-8.
    std::optional<QString> string(const QString& key) const;
    // Replaces the value in one step. False when the keychain refused the write; the previous
    // value, if any, is then still stored.
    [[nodiscard]] bool set(const QString& value, const QString& key) const;
    void deleteKey(const QString& key) const;

    // The account name of the push binding for a backend.
    static QString pushBindingKey(const QString& apiBaseURL);

private:
    Keychain& m_keychain;
};

} // namespace tessary

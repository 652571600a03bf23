#pragma once

#include "Tessary/platform/Keychain.h"

namespace tessary {

// Keychain items in the freedesktop Secret Service (through QtKeychain). Without a running
// service every call fails; there is no plain-text fallback.
class SecretServiceKeychain final : public Keychain {
public:
    ReadResult read(const QString& service, const QString& account) override;
    Status write(const QString& service, const QString& account, const QByteArray& data) override;
    Status remove(const QString& service, const QString& account) override;
};

} // namespace tessary

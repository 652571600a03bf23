#pragma once

#include "Tessary/platform/Keychain.h"

#include <memory>

namespace tessary {

// Keychain items in the freedesktop Secret Service (through QtKeychain). Without a running
// service every call fails; there is no plain-text fallback. Each call awaits its job's end and
// the jobs run one after another, in the order they were asked for.
class SecretServiceKeychain final : public Keychain {
public:
    SecretServiceKeychain();
    ~SecretServiceKeychain() override;

    QCoro::Task<ReadResult> read(QString service, QString account) override;
    QCoro::Task<Status> write(QString service, QString account, QByteArray data) override;
    QCoro::Task<Status> remove(QString service, QString account) override;

    struct Turns;

private:
    std::shared_ptr<Turns> m_turns;
};

} // namespace tessary

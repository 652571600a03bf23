#pragma once

#include "Tessary/platform/Keychain.h"

#include <memory>

namespace tessary {

// Keychain items in the freedesktop Secret Service, spoken to over the session bus the window
// already has (no helper threads of a library of its own). Items keep the schema and attributes of
// Qt's keychain library, so items it stored still read. Without a running service every call
// fails; there is no plain-text fallback. Each call is awaited and the calls run one after
// another, in the order they were asked for.
class SecretServiceKeychain final : public Keychain {
public:
    SecretServiceKeychain();
    ~SecretServiceKeychain() override;

    QCoro::Task<ReadResult> read(QString service, QString account) override;
    QCoro::Task<Status> write(QString service, QString account, QByteArray data) override;
    QCoro::Task<Status> remove(QString service, QString account) override;

    struct Turns;

private:
    std::shared_ptr<Turns> turns_;
};

} // namespace tessary

#pragma once

#include "Tessary/platform/Keychain.h"

#include <QHash>
#include <QMutex>
#include <QPair>

namespace tessary {

// A keychain that lives in memory, for tests: every call completes at once. `failWrites` makes
// every write fail and leave the stored item as it was, as a locked or unavailable keychain would.
class InMemoryKeychain final : public Keychain {
public:
    QCoro::Task<ReadResult> read(QString service, QString account) override;
    QCoro::Task<Status> write(QString service, QString account, QByteArray data) override;
    QCoro::Task<Status> remove(QString service, QString account) override;

    // The same, without a task.
    ReadResult readNow(const QString& service, const QString& account) const;
    Status writeNow(const QString& service, const QString& account, const QByteArray& data);
    Status removeNow(const QString& service, const QString& account);

    void setFailWrites(bool fail);
    int itemCount() const;

private:
    mutable QMutex mutex_;
    QHash<QPair<QString, QString>, QByteArray> items_;
    bool failWrites_ = false;
};

} // namespace tessary

#pragma once

#include "Tessary/platform/Keychain.h"

#include <QHash>
#include <QMutex>
#include <QPair>

namespace tessary {

// A keychain that lives in memory, for tests. `failWrites` makes every write fail and leave
// the stored item as it was, as a locked or unavailable keychain would.
class InMemoryKeychain final : public Keychain {
public:
    ReadResult read(const QString& service, const QString& account) override;
    Status write(const QString& service, const QString& account, const QByteArray& data) override;
    Status remove(const QString& service, const QString& account) override;

    void setFailWrites(bool fail);
    int itemCount() const;

private:
    mutable QMutex m_mutex;
    QHash<QPair<QString, QString>, QByteArray> m_items;
    bool m_failWrites = false;
};

} // namespace tessary

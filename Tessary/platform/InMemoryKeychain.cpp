#include "Tessary/platform/InMemoryKeychain.h"

namespace tessary {

Keychain::ReadResult InMemoryKeychain::read(const QString& service, const QString& account)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_items.constFind({service, account});
    if (it == m_items.cend()) {
        return ReadResult{Status::notFound, {}};
    }
    return ReadResult{Status::success, *it};
}

Keychain::Status InMemoryKeychain::write(const QString& service, const QString& account, const QByteArray& data)
{
    QMutexLocker lock(&m_mutex);
    if (m_failWrites) {
        return Status::failure;
    }
    m_items.insert({service, account}, data);
    return Status::success;
}

Keychain::Status InMemoryKeychain::remove(const QString& service, const QString& account)
{
    QMutexLocker lock(&m_mutex);
    return m_items.remove({service, account}) ? Status::success : Status::notFound;
}

void InMemoryKeychain::setFailWrites(bool fail)
{
    QMutexLocker lock(&m_mutex);
    m_failWrites = fail;
}

int InMemoryKeychain::itemCount() const
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_items.size());
}

} // namespace tessary

#include "Tessary/platform/InMemoryKeychain.h"

namespace tessary {

Keychain::ReadResult InMemoryKeychain::readNow(const QString& service, const QString& account) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_items.constFind({service, account});
    if (it == m_items.cend()) {
        return ReadResult{Status::notFound, {}};
    }
    return ReadResult{Status::success, *it};
}

Keychain::Status InMemoryKeychain::writeNow(const QString& service, const QString& account, const QByteArray& data)
{
    QMutexLocker lock(&m_mutex);
    if (m_failWrites) {
        return Status::failure;
    }
    m_items.insert({service, account}, data);
    return Status::success;
}

Keychain::Status InMemoryKeychain::removeNow(const QString& service, const QString& account)
{
    QMutexLocker lock(&m_mutex);
    return m_items.remove({service, account}) ? Status::success : Status::notFound;
}

QCoro::Task<Keychain::ReadResult> InMemoryKeychain::read(QString service, QString account)
{
    co_return readNow(service, account);
}

QCoro::Task<Keychain::Status> InMemoryKeychain::write(QString service, QString account, QByteArray data)
{
    co_return writeNow(service, account, data);
}

QCoro::Task<Keychain::Status> InMemoryKeychain::remove(QString service, QString account)
{
    co_return removeNow(service, account);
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

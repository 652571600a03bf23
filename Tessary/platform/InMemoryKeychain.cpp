/*
 * Keeps items in a hash keyed by service and account, with one mutex guarding both the hash and
 * the write-failure switch. The coroutine methods only wrap the matching "Now" methods and contain
 * no suspension of their own, so the work is done by the time the task is returned.
 */
#include "Tessary/platform/InMemoryKeychain.h"

namespace tessary {

Keychain::ReadResult InMemoryKeychain::readNow(const QString& service, const QString& account) const
{
    QMutexLocker lock(&mutex_);
    const auto it = items_.constFind({service, account});
    if (it == items_.cend()) {
        return ReadResult{Status::notFound, {}};
    }
    // The data is copied into the result while the lock is held, so later writes cannot change it.
    return ReadResult{Status::success, *it};
}

Keychain::Status InMemoryKeychain::writeNow(const QString& service, const QString& account, const QByteArray& data)
{
    QMutexLocker lock(&mutex_);
    // Checked before the insert, so a refused write leaves the old item in place.
    if (failWrites_) {
        return Status::failure;
    }
    items_.insert({service, account}, data);
    return Status::success;
}

Keychain::Status InMemoryKeychain::removeNow(const QString& service, const QString& account)
{
    QMutexLocker lock(&mutex_);
    // QHash::remove returns whether an entry was removed, which separates success from notFound.
    return items_.remove({service, account}) ? Status::success : Status::notFound;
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
    QMutexLocker lock(&mutex_);
    failWrites_ = fail;
}

int InMemoryKeychain::itemCount() const
{
    QMutexLocker lock(&mutex_);
    return static_cast<int>(items_.size());
}

} // namespace tessary

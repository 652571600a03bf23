#include "Tessary/platform/SecretServiceKeychain.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace tessary {

namespace {

// QtKeychain jobs are asynchronous; the keychain layer is synchronous, so wait on a local loop.
void runToCompletion(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

Keychain::Status statusOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return Keychain::Status::success;
    case QKeychain::EntryNotFound:
        return Keychain::Status::notFound;
    default:
        return Keychain::Status::failure;
    }
}

} // namespace

Keychain::ReadResult SecretServiceKeychain::read(const QString& service, const QString& account)
{
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    runToCompletion(job);
    const Status status = statusOf(job);
    return ReadResult{status, status == Status::success ? job.binaryData() : QByteArray()};
}

Keychain::Status SecretServiceKeychain::write(const QString& service, const QString& account, const QByteArray& data)
{
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setBinaryData(data);
    runToCompletion(job);
    return statusOf(job);
}

Keychain::Status SecretServiceKeychain::remove(const QString& service, const QString& account)
{
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    runToCompletion(job);
    return statusOf(job);
}

Keychain& Keychain::system()
{
    static SecretServiceKeychain keychain;
    return keychain;
}

} // namespace tessary

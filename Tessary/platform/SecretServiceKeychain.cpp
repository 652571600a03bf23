#include "Tessary/platform/SecretServiceKeychain.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

namespace tessary {

// The order of the calls: each takes a ticket and runs once every earlier one has ended.
struct SecretServiceKeychain::Turns : QObject {
    Q_OBJECT
public:
    quint64 issued = 0;
    quint64 served = 0;

signals:
    void advanced();
};

namespace {

using Turns = SecretServiceKeychain::Turns;

// Holds a turn from the moment it is the caller's until the caller's job has ended.
class Turn {
public:
    explicit Turn(std::shared_ptr<Turns> turns) : turns_(std::move(turns)), ticket_(++turns_->issued) {}
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn()
    {
        ++turns_->served;
        emit turns_->advanced();
    }

    QCoro::Task<> wait()
    {
        while (turns_->served + 1 != ticket_)
            co_await qCoro(turns_.get(), &Turns::advanced);
    }

private:
    std::shared_ptr<Turns> turns_;
    quint64 ticket_;
};

QCoro::Task<> run(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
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

SecretServiceKeychain::SecretServiceKeychain() : m_turns(std::make_shared<Turns>()) {}

SecretServiceKeychain::~SecretServiceKeychain() = default;

QCoro::Task<Keychain::ReadResult> SecretServiceKeychain::read(QString service, QString account)
{
    Turn turn(m_turns);
    co_await turn.wait();
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    co_await run(job);
    const Status status = statusOf(job);
    co_return ReadResult{status, status == Status::success ? job.binaryData() : QByteArray()};
}

QCoro::Task<Keychain::Status> SecretServiceKeychain::write(QString service, QString account, QByteArray data)
{
    Turn turn(m_turns);
    co_await turn.wait();
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setBinaryData(data);
    co_await run(job);
    co_return statusOf(job);
}

QCoro::Task<Keychain::Status> SecretServiceKeychain::remove(QString service, QString account)
{
    Turn turn(m_turns);
    co_await turn.wait();
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    co_await run(job);
    co_return statusOf(job);
}

Keychain& Keychain::system()
{
    static SecretServiceKeychain keychain;
    return keychain;
}

} // namespace tessary

#include "SecretServiceKeychain.moc"

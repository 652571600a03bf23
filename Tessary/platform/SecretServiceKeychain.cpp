#include "Tessary/platform/SecretServiceKeychain.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#include <deque>
#include <map>
#include <optional>
#include <utility>

namespace tessary {

namespace {

using Operation = SecretServiceKeychain::Operation;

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

// One QtKeychain job, started without waiting for it.
void startQtKeychainJob(const Operation& operation, SecretServiceKeychain::Done done)
{
    QKeychain::Job* job = nullptr;
    switch (operation.kind) {
    case Operation::Kind::read:
        job = new QKeychain::ReadPasswordJob(operation.service);
        break;
    case Operation::Kind::write: {
        auto* write = new QKeychain::WritePasswordJob(operation.service);
        write->setBinaryData(operation.data);
        job = write;
        break;
    }
    case Operation::Kind::remove:
        job = new QKeychain::DeletePasswordJob(operation.service);
        break;
    }
    job->setKey(operation.account);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* finished) {
        const auto* read = qobject_cast<const QKeychain::ReadPasswordJob*>(finished);
        const Keychain::Status status = statusOf(*finished);
        done(status, read && status == Keychain::Status::success ? read->binaryData() : QByteArray());
    });
    job->start();
}

// The answer one caller waits for.
struct Waiter {
    std::optional<Keychain::Status> status;
    QByteArray data;
    QEventLoop* loop = nullptr;
    bool abandoned = false; // the caller went on without it

    void finish(Keychain::Status answered, const QByteArray& answeredData)
    {
        status = answered;
        data = answeredData;
        if (loop)
            loop->quit();
    }
};

// The keychain layer is synchronous: waits on a local loop for the answer, at most `patience`
// when one is given.
void await(Waiter& waiter, std::optional<std::chrono::milliseconds> patience)
{
    if (waiter.status || (patience && patience->count() <= 0))
        return;
    QEventLoop loop;
    QTimer limit;
    if (patience) {
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(*patience);
    }
    waiter.loop = &loop;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    waiter.loop = nullptr;
}

} // namespace

struct SecretServiceKeychain::State : std::enable_shared_from_this<State> {
    struct Change {
        Operation operation;
        std::shared_ptr<Waiter> waiter;
    };
    // What was last asked for an item while changes of it wait: its data, or none once removed.
    struct Intent {
        std::optional<QByteArray> data;
        int pending = 0;
    };
    using Item = std::pair<QString, QString>;

    Backend backend;
    std::deque<Change> changes; // the first one runs
    bool running = false;
    std::map<Item, Intent> intents;

    void runNext()
    {
        if (running || changes.empty())
            return;
        running = true;
        const Operation operation = changes.front().operation;
        const std::weak_ptr<State> weak = weak_from_this();
        backend(operation, [weak](Status status, const QByteArray&) {
            if (const auto self = weak.lock())
                self->finished(status);
        });
    }

    void finished(Status status)
    {
        Change done = std::move(changes.front());
        changes.pop_front();
        running = false;
        const auto intent = intents.find({done.operation.service, done.operation.account});
        if (intent != intents.end() && --intent->second.pending == 0)
            intents.erase(intent);
        if (done.waiter->abandoned && status == Status::failure)
            qWarning("[Keychain] A change the desktop's keyring held could not be made");
        done.waiter->finish(status, {});
        runNext();
    }
};

SecretServiceKeychain::SecretServiceKeychain(Backend backend, std::chrono::milliseconds patience)
    : m_state(std::make_shared<State>()), m_patience(patience)
{
    m_state->backend = backend ? std::move(backend) : Backend(&startQtKeychainJob);
}

SecretServiceKeychain::~SecretServiceKeychain() = default;

Keychain::ReadResult SecretServiceKeychain::read(const QString& service, const QString& account)
{
    if (const auto intent = m_state->intents.find({service, account}); intent != m_state->intents.end()) {
        const std::optional<QByteArray>& data = intent->second.data;
        return data ? ReadResult{Status::success, *data} : ReadResult{Status::notFound, {}};
    }
    // A service that holds a change is asking the user something, and holds reads meanwhile too: a read
    // then waits no longer than a change would. Otherwise it waits as long as it takes (a keyring being
    // unlocked at launch).
    const bool holding = !m_state->changes.empty();
    auto waiter = std::make_shared<Waiter>();
    m_state->backend(Operation{Operation::Kind::read, service, account, {}},
                     [waiter](Status status, const QByteArray& data) { waiter->finish(status, data); });
    await(*waiter, holding ? std::optional<std::chrono::milliseconds>(m_patience) : std::nullopt);
    const Status status = waiter->status.value_or(Status::failure);
    return ReadResult{status, status == Status::success ? waiter->data : QByteArray()};
}

Keychain::Status SecretServiceKeychain::write(const QString& service, const QString& account, const QByteArray& data)
{
    return change(Operation{Operation::Kind::write, service, account, data});
}

Keychain::Status SecretServiceKeychain::remove(const QString& service, const QString& account)
{
    return change(Operation{Operation::Kind::remove, service, account, {}});
}

Keychain::Status SecretServiceKeychain::change(Operation operation)
{
    State::Intent& intent = m_state->intents[{operation.service, operation.account}];
    intent.data = operation.kind == Operation::Kind::write ? std::optional<QByteArray>(operation.data) : std::nullopt;
    ++intent.pending;
    auto waiter = std::make_shared<Waiter>();
    m_state->changes.push_back({std::move(operation), waiter});
    m_state->runNext();
    await(*waiter, m_patience);
    if (waiter->status)
        return *waiter->status;
    waiter->abandoned = true;
    return Status::failure;
}

int SecretServiceKeychain::pendingChanges() const { return static_cast<int>(m_state->changes.size()); }

Keychain& Keychain::system()
{
    static SecretServiceKeychain keychain;
    return keychain;
}

} // namespace tessary

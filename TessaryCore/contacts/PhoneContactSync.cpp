#include "TessaryCore/contacts/PhoneContactSync.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/contacts/PhoneContactSnapshot.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/net/PhoneContactsClient.h"

#include <QSet>
#include <QSettings>
#include <QTimer>

namespace tessary {

namespace {

// Sets `field` and reports whether it changed, so an unchanged assignment notifies nobody.
template <typename T>
bool assign(T& field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

} // namespace

PhoneContactSync::PhoneContactSync(PhoneContactsClient& api, AddressBookProvider& provider, PhoneContactReading& reader,
                                   QSettings& defaults, QObject* parent)
    : QObject(parent), api_(api), provider_(provider), reader_(reader), defaults_(defaults)
{
}

QString PhoneContactSync::failureText(const std::exception_ptr& failure)
{
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        text = error.errorDescription();
    } catch (const CodedError& error) {
        text = error.value().localizedDescription;
    } catch (const std::exception& error) {
        text = ErrorValue::fromException(error).localizedDescription;
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    const GraphemePrefix prefix = graphemePrefix(text, maxErrorGraphemes);
    if (prefix.whole)
        return text;
    return text.left(prefix.units) + QChar(0x2026);
}

QUuid PhoneContactSync::installationID()
{
    const QString key = QString::fromLatin1(installationKey);
    if (const auto stored = parseUuid(defaults_.value(key).toString()))
        return *stored;
    const QUuid created = QUuid::createUuid();
    defaults_.setValue(key, uuidUpper(created));
    return created;
}

std::optional<PhoneContactSource> PhoneContactSync::currentSource()
{
    if (!status_)
        return std::nullopt;
    const QUuid installation = installationID();
    for (const PhoneContactSource& source : status_->sources) {
        if (source.installation_id == installation)
            return source;
    }
    return std::nullopt;
}

bool PhoneContactSync::isConnectedOnThisDevice()
{
    return generation_.has_value() && currentSource().has_value();
}

void PhoneContactSync::configure(std::optional<QString> token, std::optional<QUuid> userID)
{
    std::optional<QString> key;
    if (userID)
        key = QString::fromLatin1(accountKeyPrefix) + uuidUpper(*userID);
    if (token == token_ && key == accountKey_)
        return;
    epoch_.advance();
    directoryRequest_.advance();
    directoryVersion_.advance();
    directoryQuery_.clear();
    hasMore_ = false;
    directoryLoading_ = false;
    token_ = std::move(token);
    accountKey_ = std::move(key);
    generation_.reset();
    if (accountKey_) {
        if (const auto stored = parseUuid(defaults_.value(*accountKey_).toString()))
            generation_ = *stored;
    }
    status_.reset();
    contacts_.clear();
    lastSyncedAt_.reset();
    busy_ = false;
    refreshPending_ = false;
    error_.reset();
    skippedContacts_ = 0;
    skippedFiles_ = 0;
    notify();
}

void PhoneContactSync::setError(std::optional<QString> error)
{
    if (assign(error_, std::move(error)))
        notify();
}

void PhoneContactSync::setBusy(bool busy)
{
    if (assign(busy_, busy))
        notify();
}

void PhoneContactSync::setSkipped(qsizetype contacts, qsizetype files)
{
    bool moved = assign(skippedContacts_, contacts);
    moved = assign(skippedFiles_, files) || moved;
    if (moved)
        notify();
}

void PhoneContactSync::setStatus(std::optional<PhoneContactStatus> status)
{
    if (assign(status_, std::move(status)))
        notify();
}

void PhoneContactSync::clearDirectory()
{
    bool moved = assign(contacts_, std::vector<PhoneContactRecord>{});
    moved = assign(lastSyncedAt_, std::optional<QDateTime>{}) || moved;
    if (moved)
        notify();
}

void PhoneContactSync::storeGeneration(std::optional<QUuid> generation)
{
    const bool moved = assign(generation_, generation);
    if (accountKey_) {
        if (generation)
            defaults_.setValue(*accountKey_, uuidUpper(*generation));
        else
            defaults_.remove(*accountKey_);
    }
    if (moved)
        notify();
}

void PhoneContactSync::finishSync(qint64 epoch)
{
    if (!epoch_.isCurrent(epoch))
        return;
    setBusy(false);
    if (refreshPending_) {
        refreshPending_ = false;
        notify();
        // A fresh pass of its own, tied to no caller.
        (void)sync();
    }
}

void PhoneContactSync::finishAction(qint64 epoch)
{
    if (epoch_.isCurrent(epoch))
        setBusy(false);
}

QCoro::Task<> PhoneContactSync::sync()
{
    if (!token_)
        co_return;
    if (busy_) {
        if (assign(refreshPending_, true))
            notify();
        co_return;
    }
    const GenerationGuard guard(this, {&epoch_});
    const qint64 epoch = epoch_;
    const QString token = *token_;
    setBusy(true);

    std::optional<PhoneContactStatus> fetched;
    try {
        auto pending = api_.contactsStatus(token);
        fetched = co_await std::move(pending);
    } catch (...) {
        if (!guard.ownerAlive())
            co_return;
        if (guard)
            setError(failureText(std::current_exception()));
        finishSync(epoch);
        co_return;
    }
    if (!guard.ownerAlive())
        co_return;
    if (!guard) {
        finishSync(epoch);
        co_return;
    }
    setStatus(fetched);

    if (!generation_) {
        auto pending = loadDirectory(directoryQuery_, false);
        co_await std::move(pending);
        if (guard.ownerAlive())
            finishSync(epoch);
        co_return;
    }
    const std::optional<PhoneContactSource> source = currentSource();
    if (!source || source->generation != *generation_) {
        storeGeneration(std::nullopt);
        auto pending = loadDirectory(directoryQuery_, false);
        co_await std::move(pending);
        if (guard.ownerAlive())
            finishSync(epoch);
        co_return;
    }
    const QUuid generation = *generation_;
    const AddressBookAuthorization access = provider_.authorization();
    if (addressBookReadable(access)) {
        auto pending = loadDirectory(directoryQuery_, false);
        co_await std::move(pending);
        if (!guard.ownerAlive())
            co_return;
        if (!guard) {
            finishSync(epoch);
            co_return;
        }
        // Read and encoded off the window's thread; the body's access word is checked again below.
        PhoneContactUpload read;
        try {
            auto pending = reader_.readSnapshot({generation, source->revision, phoneContactAccessWord(access)});
            read = co_await std::move(pending);
        } catch (...) {
            if (!guard.ownerAlive())
                co_return;
            if (guard)
                setError(failureText(std::current_exception()));
            finishSync(epoch);
            co_return;
        }
        if (!guard.ownerAlive())
            co_return;
        if (!guard) {
            finishSync(epoch);
            co_return;
        }
        const AddressBookAuthorization now = provider_.authorization();
        if (now != access) {
            if (assign(refreshPending_, true))
                notify();
            finishSync(epoch);
            co_return;
        }
        std::optional<PhoneContactStatus> uploaded;
        try {
            auto pending = api_.uploadSnapshot(installationID(), std::move(read.body), token);
            uploaded = co_await std::move(pending);
        } catch (...) {
            if (!guard.ownerAlive())
                co_return;
            if (guard)
                setError(failureText(std::current_exception()));
            finishSync(epoch);
            co_return;
        }
        if (!guard.ownerAlive())
            co_return;
        if (guard) {
            setStatus(uploaded);
            setSkipped(read.skippedContacts, read.skippedFiles);
            auto pending = loadDirectory(directoryQuery_, false);
            co_await std::move(pending);
            if (!guard.ownerAlive())
                co_return;
            if (guard) {
                ++syncVersion_;
                notify();
            }
        }
        finishSync(epoch);
        co_return;
    }

    // Access is gone: this installation withdraws what it uploaded.
    setStatus(std::nullopt);
    directoryVersion_.advance();
    clearDirectory();
    notify();
    std::optional<PhoneContactStatus> withdrawn;
    try {
        auto pending = api_.withdrawSource(installationID(), generation, token);
        withdrawn = co_await std::move(pending);
    } catch (...) {
        if (!guard.ownerAlive())
            co_return;
        if (guard)
            setError(failureText(std::current_exception()));
        finishSync(epoch);
        co_return;
    }
    if (!guard.ownerAlive())
        co_return;
    if (guard) {
        setStatus(withdrawn);
        storeGeneration(std::nullopt);
        clearDirectory();
        auto pending = loadDirectory(directoryQuery_, false);
        co_await std::move(pending);
        if (!guard.ownerAlive())
            co_return;
    }
    finishSync(epoch);
}

QCoro::Task<> PhoneContactSync::connect()
{
    if (!token_ || busy_)
        co_return;
    const GenerationGuard guard(this, {&epoch_});
    const qint64 epoch = epoch_;
    const QString token = *token_;
    setBusy(true);
    setError(std::nullopt);

    std::exception_ptr failure;
    if (provider_.authorization() == AddressBookAuthorization::notDetermined) {
        try {
            auto pending = provider_.requestAccess();
            co_await std::move(pending);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!guard.ownerAlive())
            co_return;
        if (!failure && !guard) {
            finishAction(epoch);
            co_return;
        }
    }
    if (!failure) {
        if (!addressBookReadable(provider_.authorization())) {
            setError(QString::fromLatin1(deniedText));
            finishAction(epoch);
            co_return;
        }
        std::optional<PhoneContactStatus> connected;
        try {
            auto pending = api_.connectContacts(installationID(), token);
            connected = co_await std::move(pending);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!guard.ownerAlive())
            co_return;
        if (!failure) {
            if (guard) {
                setStatus(connected);
                const std::optional<PhoneContactSource> source = currentSource();
                storeGeneration(source ? std::optional<QUuid>(source->generation) : std::nullopt);
                setBusy(false);
                auto pending = sync();
                co_await std::move(pending);
                if (!guard.ownerAlive())
                    co_return;
            }
            finishAction(epoch);
            co_return;
        }
    }
    if (guard) {
        setError(failureText(failure));
        setBusy(false);
    }
    auto pending = sync();
    co_await std::move(pending);
    if (guard.ownerAlive())
        finishAction(epoch);
}

QCoro::Task<bool> PhoneContactSync::disconnect()
{
    if (!token_ || busy_)
        co_return false;
    const GenerationGuard guard(this, {&epoch_});
    const qint64 epoch = epoch_;
    const QString token = *token_;
    setBusy(true);
    std::optional<PhoneContactStatus> answer;
    try {
        auto pending = api_.disconnectContacts(token);
        answer = co_await std::move(pending);
    } catch (...) {
        if (!guard.ownerAlive())
            co_return false;
        if (guard)
            setError(failureText(std::current_exception()));
        finishAction(epoch);
        co_return false;
    }
    if (!guard.ownerAlive())
        co_return false;
    const bool current = guard.isCurrent();
    if (current) {
        status_ = answer;
        directoryRequest_.advance();
        directoryVersion_.advance();
        hasMore_ = false;
        directoryLoading_ = false;
        storeGeneration(std::nullopt);
        contacts_.clear();
        lastSyncedAt_.reset();
        error_.reset();
        skippedContacts_ = 0;
        skippedFiles_ = 0;
        notify();
    }
    finishAction(epoch);
    co_return current;
}

QCoro::Task<> PhoneContactSync::loadDirectory(QString query, bool append)
{
    if (!token_)
        co_return;
    if (append && (directoryLoading_ || !hasMore_ || query != directoryQuery_))
        co_return;
    const qint64 epoch = epoch_;
    const qint64 request = directoryRequest_.advance();
    const GenerationGuard guard(this, {&epoch_, &directoryRequest_});
    directoryQuery_ = query;
    const qint64 offset = append ? directoryOffset_ : 0;
    directoryLoading_ = true;
    if (!append) {
        contacts_.clear();
        hasMore_ = false;
    }
    notify();

    std::optional<PhoneContactDirectory> page;
    std::exception_ptr failure;
    try {
        auto pending = api_.directoryPage(query, offset, *token_);
        page = co_await std::move(pending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard.ownerAlive())
        co_return;
    if (guard) {
        if (page) {
            const qsizetype received = qsizetype(page->contacts.size());
            if (append) {
                QSet<QString> listed;
                listed.reserve(qsizetype(contacts_.size()));
                for (const PhoneContactRecord& record : contacts_)
                    listed.insert(record.identifier);
                for (PhoneContactRecord& record : page->contacts) {
                    if (!listed.contains(record.identifier))
                        contacts_.push_back(std::move(record));
                }
            } else {
                contacts_ = std::move(page->contacts);
            }
            hasMore_ = page->has_more;
            directoryOffset_ = offset + received;
            lastSyncedAt_.reset();
            if (page->updated_at)
                lastSyncedAt_ = parseInternetDateTime(*page->updated_at);
            directoryVersion_.advance();
            error_.reset();
        } else {
            error_ = failureText(failure);
        }
    }
    if (epoch_.isCurrent(epoch) && directoryRequest_.isCurrent(request))
        directoryLoading_ = false;
    notify();
}

QCoro::Task<std::optional<PhoneContactRecord>> PhoneContactSync::fetchContact(QString identifier)
{
    if (!token_)
        co_return std::nullopt;
    const GenerationGuard guard(this, {&epoch_});
    std::optional<PhoneContactRecord> record;
    std::exception_ptr failure;
    try {
        auto pending = api_.directoryContact(identifier, *token_);
        record = co_await std::move(pending);
    } catch (...) {
        failure = std::current_exception();
    }
    // A stale answer is none at all: a failure for an account no longer bound is not this one's.
    if (!guard)
        co_return std::nullopt;
    if (failure)
        std::rethrow_exception(failure);
    if (!status_ || !status_->connected)
        co_return std::nullopt;
    co_return record;
}

} // namespace tessary

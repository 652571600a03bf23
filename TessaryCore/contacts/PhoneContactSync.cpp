/*
 * Keeps the backend's copy of this device's address book up to date and holds the pages of the
 * synced directory for display. configure binds an account, connect registers the installation,
 * sync reads and uploads, and disconnect ends the link. sync, connect and disconnect share busy_,
 * so one runs at a time, while loadDirectory may run beside them. Answers are checked against
 * epoch_, which configure advances, and directory pages against directoryRequest_ as well. The
 * generation kept in the settings ties this installation to its source at the backend.
 */
#include "TessaryCore/contacts/PhoneContactSync.h"

#include "TessaryCore/base/GuardedAwait.h"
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
bool assignChanged(T& field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

} // namespace

PhoneContactSync::PhoneContactSync(PhoneContactsClient& api, AddressBookProvider& provider, PhoneContactReading& reader,
                                   QSettings& defaults, QObject* parent)
    : RowsNotifier(parent), api_(api), provider_(provider), reader_(reader), defaults_(defaults)
{
}

QString PhoneContactSync::failureText(const std::exception_ptr& failure)
{
    QString text;
    try {
        // Rethrowing is how the type inside an exception_ptr is recovered. The first matching
        // handler wins, so the specific errors stand before std::exception.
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
    // The cut is made at a grapheme boundary, so no visible character is split; the ellipsis comes
    // on top of the limit.
    return text.left(prefix.units) + QChar(0x2026);
}

QUuid PhoneContactSync::installationID()
{
    const QString key = QString::fromLatin1(installationKey);
    // The id is created once and then read back. Its key holds no account, so the installation
    // keeps the same id when another account is bound.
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
    // Both halves are needed: a generation restored from the settings does not count until a
    // fetched status lists this installation too.
    return generation_.has_value() && currentSource().has_value();
}

void PhoneContactSync::configure(std::optional<QString> token, std::optional<QUuid> userID)
{
    std::optional<QString> key;
    if (userID)
        key = QString::fromLatin1(accountKeyPrefix) + uuidUpper(*userID);
    // Binding the same account again keeps the rows and any running pass. A new token alone is
    // enough for a full reset.
    if (token == token_ && key == accountKey_)
        return;
    // Advancing the counters makes answers still under way for the earlier account stale. Those
    // calls then leave busy_ and directoryLoading_ alone, which is why both are cleared here.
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
        // Restores what storeGeneration saved for this account, so a connected installation stays
        // so after a restart. Without a user there is no key and generation_ stays empty.
        if (const auto stored = parseUuid(defaults_.value(*accountKey_).toString()))
            generation_ = *stored;
    }
    status_.reset();
    clearContacts();
    lastSyncedAt_.reset();
    busy_ = false;
    awaitingAccess_ = false;
    refreshPending_ = false;
    error_.reset();
    skippedContacts_ = 0;
    skippedFiles_ = 0;
    notify();
}

void PhoneContactSync::setError(std::optional<QString> error)
{
    if (assignChanged(error_, std::move(error)))
        notify();
}

void PhoneContactSync::setBusy(bool busy)
{
    if (assignChanged(busy_, busy))
        notify();
}

void PhoneContactSync::setSkipped(qsizetype contacts, qsizetype files)
{
    bool moved = assignChanged(skippedContacts_, contacts);
    // The assignment stands left of the "or" so that it runs even when the first count has already
    // changed.
    moved = assignChanged(skippedFiles_, files) || moved;
    if (moved)
        notify();
}

void PhoneContactSync::setStatus(std::optional<PhoneContactStatus> status)
{
    if (assignChanged(status_, std::move(status)))
        notify();
}

bool PhoneContactSync::clearContacts()
{
    if (contacts_.empty())
        return false;
    contacts_.clear();
    // Rows have their own signal; callers send notify() themselves. An already empty list sends
    // neither.
    emit rowsChanged({RowChange{RowChange::Kind::reset, 0, 0}});
    return true;
}

void PhoneContactSync::clearDirectory()
{
    bool moved = clearContacts();
    moved = assignChanged(lastSyncedAt_, std::optional<QDateTime>{}) || moved;
    if (moved)
        notify();
}

void PhoneContactSync::storeGeneration(std::optional<QUuid> generation)
{
    const bool moved = assignChanged(generation_, generation);
    // The settings are written even when the field is unchanged, and an empty generation removes
    // the entry, so configure cannot bring an ended connection back.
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
    // After an account change busy_ may belong to a newer pass, so an old one must not release it.
    if (!epoch_.isCurrent(epoch))
        return;
    setBusy(false);
    if (refreshPending_) {
        // Both flags must be down before sync runs: with busy_ still set it would only mark itself
        // pending again. However many requests came in during the pass, they lead to one more.
        refreshPending_ = false;
        notify();
        // A fresh pass of its own, tied to no caller.
        (void)sync();
    }
}

void PhoneContactSync::finishAction(qint64 epoch)
{
    // Unlike finishSync, this leaves refreshPending_ as it is and starts no further pass.
    if (epoch_.isCurrent(epoch))
        setBusy(false);
}

QCoro::Task<> PhoneContactSync::sync()
{
    if (!token_)
        co_return;
    if (busy_) {
        // The running pass may have read the address book already, so the request is remembered
        // and finishSync repeats the work.
        if (assignChanged(refreshPending_, true))
            notify();
        co_return;
    }
    const GenerationGuard guard(this, {&epoch_});
    const qint64 epoch = epoch_;
    // Copied because configure can replace token_ during an await; the whole pass speaks for one
    // account.
    const QString token = *token_;
    setBusy(true);

    // A step that failed or answered too late ends the pass; only a current failure is shown.
    const auto ended = [this, epoch](const auto& answer) {
        // The answer converts to true while the epoch holds, even if the call failed, so both
        // tests are needed to go on.
        if (answer && !answer.failed())
            return false;
        if (answer.failed())
            setError(failureText(answer.failure()));
        finishSync(epoch);
        return true;
    };

    auto status = api_.contactsStatus(token);
    auto fetched = co_await guardedAwait(guard, std::move(status));
    // The order matters: ended works on this object and may be called only once the owner is known
    // to be alive.
    if (!fetched.ownerAlive() || ended(fetched))
        co_return;
    setStatus(*fetched);

    // Without a generation this installation has nothing to upload. The directory is still listed,
    // under the current search.
    if (!generation_) {
        auto pending = loadDirectory(directoryQuery_, false);
        co_await std::move(pending);
        if (guard.ownerAlive())
            finishSync(epoch);
        co_return;
    }
    const std::optional<PhoneContactSource> source = currentSource();
    // The backend no longer lists this installation, or lists it under another generation, so the
    // stored one is dropped and nothing is uploaded. Only connect takes up a new one.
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
        // The synced rows are loaded before the slower read and upload, and once more after them.
        auto pending = loadDirectory(directoryQuery_, false);
        co_await std::move(pending);
        if (!guard.ownerAlive())
            co_return;
        // loadDirectory returns quietly when its answer is stale, so the epoch is tested here
        // before the address book is read.
        if (!guard) {
            finishSync(epoch);
            co_return;
        }
        // Read and encoded off the window's thread; the body's access word is checked again below.
        auto reading = reader_.readSnapshot({generation, source->revision, phoneContactAccessWord(access)});
        auto read = co_await guardedAwait(guard, std::move(reading));
        if (!read.ownerAlive() || ended(read))
            co_return;
        const AddressBookAuthorization now = provider_.authorization();
        // The body carries the access word from before the read. If access went from full to
        // limited meanwhile, the body is thrown away, and the pending flag makes finishSync start
        // a pass that reads again.
        if (now != access) {
            if (assignChanged(refreshPending_, true))
                notify();
            finishSync(epoch);
            co_return;
        }
        auto upload = api_.uploadSnapshot(installationID(), std::move(read->body), token);
        auto uploaded = co_await guardedAwait(guard, std::move(upload));
        if (!uploaded.ownerAlive() || ended(uploaded))
            co_return;
        setStatus(*uploaded);
        // Only the body was moved out of the read result, so its counts are still valid here.
        setSkipped(read->skippedContacts, read->skippedFiles);
        auto listing = loadDirectory(directoryQuery_, false);
        co_await std::move(listing);
        if (!guard.ownerAlive())
            co_return;
        // Counts a finished upload for the current account, even if the listing after it failed.
        if (guard) {
            ++syncVersion_;
            notify();
        }
        finishSync(epoch);
        co_return;
    }

    // Access is gone: this installation withdraws what it uploaded.
    setStatus(std::nullopt);
    // The status and rows disappear before the withdrawal is answered. generation_ stays until it
    // succeeds, so after a failure the next pass tries again.
    directoryVersion_.advance();
    clearDirectory();
    notify();
    auto withdrawal = api_.withdrawSource(installationID(), generation, token);
    auto withdrawn = co_await guardedAwait(guard, std::move(withdrawal));
    if (!withdrawn.ownerAlive() || ended(withdrawn))
        co_return;
    setStatus(*withdrawn);
    storeGeneration(std::nullopt);
    // Cleared a second time because a listing asked for during the withdrawal can have filled the
    // rows again.
    clearDirectory();
    auto pending = loadDirectory(directoryQuery_, false);
    co_await std::move(pending);
    if (!guard.ownerAlive())
        co_return;
    finishSync(epoch);
}

QCoro::Task<> PhoneContactSync::connect()
{
    if (!token_ || busy_)
        co_return;
    const GenerationGuard guard(this, {&epoch_});
    const qint64 epoch = epoch_;
    const QString token = *token_;
    // Permission is asked for only while it is undecided. An earlier refusal goes straight to the
    // check below.
    const bool ask = provider_.authorization() == AddressBookAuthorization::notDetermined;
    awaitingAccess_ = ask;
    setBusy(true);
    setError(std::nullopt);

    std::exception_ptr failure;
    if (ask) {
        auto request = provider_.requestAccess();
        auto asked = co_await guardedAwait(guard, std::move(request));
        if (!asked.ownerAlive())
            co_return;
        if (!asked) {
            finishAction(epoch);
            co_return;
        }
        awaitingAccess_ = false;
        notify();
        failure = asked.failure();
    }
    if (!failure) {
        // Read afresh after the prompt: a request that ended without an error does not by itself
        // mean that access was granted.
        if (!addressBookReadable(provider_.authorization())) {
            setError(QString::fromLatin1(deniedText));
            finishAction(epoch);
            co_return;
        }
        auto request = api_.connectContacts(installationID(), token);
        auto connected = co_await guardedAwait(guard, std::move(request));
        if (!connected.ownerAlive())
            co_return;
        if (!connected) {
            finishAction(epoch);
            co_return;
        }
        failure = connected.failure();
        if (!failure) {
            setStatus(*connected);
            const std::optional<PhoneContactSource> source = currentSource();
            // If the answer does not list this installation, the generation is cleared, and the
            // pass that follows only loads the directory.
            storeGeneration(source ? std::optional<QUuid>(source->generation) : std::nullopt);
            // busy_ has to be down first, or sync would merely mark a refresh as pending and
            // return.
            setBusy(false);
            // The closing pass ends the connect: it clears `busy`, or the pass it owes holds it.
            auto pending = sync();
            co_await std::move(pending);
            co_return;
        }
    }
    setError(failureText(failure));
    setBusy(false);
    auto pending = sync();
    co_await std::move(pending);
}

QCoro::Task<bool> PhoneContactSync::disconnect()
{
    if (!token_ || busy_)
        co_return false;
    const GenerationGuard guard(this, {&epoch_});
    const qint64 epoch = epoch_;
    const QString token = *token_;
    setBusy(true);
    auto request = api_.disconnectContacts(token);
    auto answer = co_await guardedAwait(guard, std::move(request));
    if (!answer.ownerAlive())
        co_return false;
    if (answer.failed()) {
        setError(failureText(answer.failure()));
        // generation_ and the rows are left as they were, so a failed disconnect keeps the
        // connection.
        finishAction(epoch);
        co_return false;
    }
    const bool current = bool(answer);
    if (current) {
        status_ = *answer;
        // Drops any page still under way, so that it cannot refill the list. Such a page no longer
        // clears directoryLoading_, hence the reset below.
        directoryRequest_.advance();
        directoryVersion_.advance();
        hasMore_ = false;
        directoryLoading_ = false;
        storeGeneration(std::nullopt);
        clearContacts();
        lastSyncedAt_.reset();
        error_.reset();
        skippedContacts_ = 0;
        skippedFiles_ = 0;
        notify();
    }
    finishAction(epoch);
    // False also when the account changed during the call, since nothing was reset here then.
    co_return current;
}

QCoro::Task<> PhoneContactSync::loadDirectory(QString query, bool append)
{
    if (!token_)
        co_return;
    // A further page is taken only for the search on display, with more rows announced and no load
    // running. A fresh listing has no such limits and replaces a running one.
    if (append && (directoryLoading_ || !hasMore_ || query != directoryQuery_))
        co_return;
    // Must come before the guard, which then holds the new number; earlier requests fail their
    // test from here on.
    directoryRequest_.advance();
    const GenerationGuard guard(this, {&epoch_, &directoryRequest_});
    directoryQuery_ = query;
    const qint64 offset = append ? directoryOffset_ : 0;
    directoryLoading_ = true;
    if (!append) {
        clearContacts();
        hasMore_ = false;
    }
    notify();

    auto ask = api_.directoryPage(query, offset, *token_);
    auto page = co_await guardedAwait(guard, std::move(ask));
    if (!page.ownerAlive())
        co_return;
    if (page.failed()) {
        error_ = failureText(page.failure());
    } else if (page) {
        const qsizetype received = qsizetype(page->contacts.size());
        if (append) {
            // The directory can shift between two pages, so a record already listed may arrive
            // again; it is skipped by its identifier.
            QSet<QString> listed;
            listed.reserve(qsizetype(contacts_.size()));
            for (const PhoneContactRecord& record : contacts_)
                listed.insert(record.identifier);
            const qsizetype before = qsizetype(contacts_.size());
            for (PhoneContactRecord& record : page->contacts) {
                if (!listed.contains(record.identifier))
                    contacts_.push_back(std::move(record));
            }
            if (const qsizetype kept = qsizetype(contacts_.size()) - before; kept > 0)
                emit rowsChanged({RowChange{RowChange::Kind::inserted, before, kept}});
        } else {
            contacts_ = std::move(page->contacts);
            emit rowsChanged({RowChange{RowChange::Kind::reset, 0, qsizetype(contacts_.size())}});
        }
        hasMore_ = page->has_more;
        // Counts the rows received, not those kept, because the backend pages through its own
        // list. At offset 50, a page of 50 with 2 repeats adds 48 rows, and the next offset is
        // 100, not 98.
        directoryOffset_ = offset + received;
        lastSyncedAt_.reset();
        if (page->updated_at)
            lastSyncedAt_ = parseInternetDateTime(*page->updated_at);
        directoryVersion_.advance();
        error_.reset();
    }
    // Only the newest request may end the loading state; an overtaken one would clear it while its
    // successor still runs.
    if (page.owns(&PhoneContactSync::epoch_) && page.owns(&PhoneContactSync::directoryRequest_))
        directoryLoading_ = false;
    notify();
}

QCoro::Task<std::optional<PhoneContactRecord>> PhoneContactSync::fetchContact(QString identifier)
{
    if (!token_)
        co_return std::nullopt;
    const GenerationGuard guard(this, {&epoch_});
    auto ask = api_.directoryContact(identifier, *token_);
    auto record = co_await guardedAwait(guard, std::move(ask));
    // A stale answer is none at all: a failure for an account no longer bound is not this one's.
    if (!record)
        co_return std::nullopt;
    // The failure goes to the caller and leaves error_ untouched.
    if (record.failed())
        std::rethrow_exception(record.failure());
    // disconnect does not advance the epoch, so a record arriving after it passes the guard. This
    // test drops it once the status is no longer connected.
    if (!status_ || !status_->connected)
        co_return std::nullopt;
    co_return std::move(*record);
}

} // namespace tessary

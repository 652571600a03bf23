/*
 * Drives the contacts connection screen and a synced contact's page from the shared sync store,
 * which both hold by reference and which must outlive them. The connection screen passes requests
 * to the store, and its changed signal completes a connection that had to wait for a running pass.
 * The contact's page ties its record to the directory version it was requested for, so a changed
 * directory makes the record invalid and has it read again.
 */
#include "Tessary/features/contacts/PhoneContactsScreens.h"

#include "Tessary/features/contacts/PhoneContactsPresentation.h"
#include "Tessary/features/contacts/ui/PhoneContactDetailView.h"
#include "Tessary/features/contacts/ui/PhoneContactsView.h"
#include "Tessary/platform/contacts/DesktopAddressBook.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/contacts/PhoneContactSync.h"

namespace tessary {

// ---- the connection screen ----

ContactsConnectionScreen::ContactsConnectionScreen(PhoneContactSync& sync, DesktopAddressBook& book,
                                                   std::function<QString()> assistantName, Clock& clock)
    : sync_(sync), book_(book), assistantName_(std::move(assistantName)), clock_(clock)
{
    connect(&sync_, &PhoneContactSync::changed, this, [this] {
        // Picks up a connection that chooseAndConnect() put off. The flag is cleared before
        // connect(), so a change signalled from within that call cannot connect a second time.
        if (connectWhenIdle_ && !sync_.busy()) {
            connectWhenIdle_ = false;
            sync_.connect();
        }
    });
}

ContactsConnectionScreen::~ContactsConnectionScreen()
{
    // Cancels a wait that is still running, so that it does not go on after the screen is gone.
    followSyncLine(false);
}

PhoneContactsView* ContactsConnectionScreen::view(PhoneContactSync& sync, DesktopAddressBook& book,
                                                  std::function<QString()> assistantName, QWidget* parent, Clock& clock)
{
    auto* screen = new ContactsConnectionScreen(sync, book, std::move(assistantName), clock);
    auto* view = new PhoneContactsView(*screen, parent);
    // The view is built on the screen and then becomes its owner, so deleting the view deletes
    // both.
    screen->setParent(view);
    return view;
}

bool ContactsConnectionScreen::refused(AddressBookAuthorization access)
{
    return access == AddressBookAuthorization::denied || access == AddressBookAuthorization::restricted;
}

void ContactsConnectionScreen::opened()
{
    sync_.sync();
}

void ContactsConnectionScreen::search(const QString& query)
{
    sync_.loadDirectory(query, false);
}

void ContactsConnectionScreen::more(const QString& query)
{
    sync_.loadDirectory(query, true);
}

void ContactsConnectionScreen::syncNow()
{
    sync_.sync();
}

void ContactsConnectionScreen::disconnect()
{
    sync_.disconnect();
}

void ContactsConnectionScreen::connectContacts()
{
    chooseAndConnect();
}

QCoro::Task<> ContactsConnectionScreen::chooseAndConnect()
{
    // Only a refused address book brings the chooser up here; in any other state the store is
    // asked to connect at once.
    if (refused(book_.authorization())) {
        auto choosing = book_.chooseAgain();
        auto chosen = co_await guardedAwait(this, std::move(choosing));
        // The outcome of the await is tested before book_ is touched. A choice that was dropped,
        // failed or left the book unreadable ends here without connecting.
        if (!chosen || chosen.failed() || !addressBookReadable(book_.authorization()))
            co_return;
        // The new choice set off a pass of its own; connecting waits for it: one runs at a time.
        if (sync_.busy()) {
            // The changed handler set up in the constructor connects once the store is no longer
            // busy.
            connectWhenIdle_ = true;
            co_return;
        }
    }
    sync_.connect();
}

PhoneContactDetailView* ContactsConnectionScreen::contact(QString identifier, QWidget* parent)
{
    return SyncedContactScreen::page(sync_, std::move(identifier), parent);
}

std::optional<QString> ContactsConnectionScreen::syncLine() const
{
    return PhoneContactsPresentation::syncLine(sync_.lastSyncedAt(), clock_.now());
}

void ContactsConnectionScreen::followSyncLine(bool shown)
{
    // Cancelling the earlier wait first leaves at most one running, however often the line is
    // followed anew.
    if (syncLineWait_) {
        syncLineWait_->cancel();
        syncLineWait_.reset();
    }
    if (!shown || !sync_.lastSyncedAt())
        return;
    syncLineWait_.emplace();
    // The wait lasts until the elapsed words next change, counted from the last sync. It announces
    // a single change, so following on takes another call. The coroutine has its own copy of the
    // token, which still works after the optional is reset.
    announceSyncLineChange(elapsedWordsChangeIn(sync_.lastSyncedAt()->msecsTo(clock_.now())), *syncLineWait_);
}

QCoro::Task<> ContactsConnectionScreen::announceSyncLineChange(std::chrono::milliseconds after,
                                                               CancellationToken cancel)
{
    // A wait followed anew, or the line hidden, cancels this one; so does the screen going.
    auto waiting = clock_.sleep(after, cancel);
    auto waited = co_await guardedAwait(this, std::move(waiting), cancel);
    if (waited && !waited.failed())
        emit syncLineChanged();
}

// ---- a synced contact ----

SyncedContactScreen::SyncedContactScreen(PhoneContactSync& sync, QString identifier)
    : sync_(sync), identifier_(std::move(identifier))
{
    // The answer belongs to the directory as it stood when it was asked for.
    read_.account([this] { return std::optional(QString::number(sync_.directoryVersion())); });
    // A new version reads the contact again while its page shows; anything else redraws it.
    connect(&sync_, &PhoneContactSync::changed, this, [this] {
        runKeyed();
        emit changed();
    });
}

PhoneContactDetailView* SyncedContactScreen::page(PhoneContactSync& sync, QString identifier, QWidget* parent)
{
    return pageOf<PhoneContactDetailView>(new SyncedContactScreen(sync, std::move(identifier)), parent);
}

SyncedContactScreen::State SyncedContactScreen::state() const
{
    // A valid record wins over everything else. Unavailable is what remains once the read has
    // answered without an error: no such contact, a directory that has moved on, or one no longer
    // connected.
    if (current())
        return State::shown;
    if (!answered_)
        return State::loading;
    return error() ? State::failed : State::unavailable;
}

const PhoneContactRecord* SyncedContactScreen::current() const
{
    // The record counts only for the version it was requested at. The returned pointer leads into
    // fetched_ and is invalid once the next run() resets it.
    if (!fetched_ || !loadedVersion_ || *loadedVersion_ != sync_.directoryVersion())
        return nullptr;
    return sync_.status() && sync_.status()->connected ? &*fetched_ : nullptr;
}

QString SyncedContactScreen::readKey() const
{
    // The version is the key, so a changed directory asks for a new read by itself.
    return QString::number(sync_.directoryVersion());
}

void SyncedContactScreen::read(bool, CancellationToken cancel)
{
    // First and repeated reads are the same here, as nothing is kept from one to the next.
    run(std::move(cancel));
}

QCoro::Task<> SyncedContactScreen::run(CancellationToken cancel)
{
    // The version is noted before the request. If the directory goes from 4 to 5 while the answer
    // is under way, the record is stored as version 4 and current() rejects it.
    const qint64 version = sync_.directoryVersion();
    // Clearing the record and the answered mark together puts state() back to loading, so the old
    // record is not shown during the new read.
    fetched_.reset();
    answered_ = false;
    auto pending = sync_.fetchContact(identifier_);
    // An answer without a record still counts as answered, which is what makes state() say
    // unavailable instead of loading.
    auto apply = [this, version](std::optional<PhoneContactRecord>& record) {
        answered_ = true;
        fetched_ = std::move(record);
        loadedVersion_ = version;
    };
    // The returned text becomes the error of read_; fetched_ was cleared above and stays empty, so
    // state() gives failed.
    auto fail = [this](const std::exception_ptr& failure) {
        answered_ = true;
        return std::optional(PhoneContactsPresentation::errorLine(PhoneContactSync::failureText(failure)));
    };
    co_await read_.run(std::move(pending), std::move(cancel), std::move(apply), std::move(fail));
}

} // namespace tessary

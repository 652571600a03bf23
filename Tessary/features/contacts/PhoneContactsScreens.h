#pragma once

#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/contacts/AddressBookProvider.h"
#include "TessaryCore/contacts/PhoneContactRecords.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace tessary {

class DesktopAddressBook;
class PhoneContactDetailView;
class PhoneContactSync;
class PhoneContactsView;

// The contacts connection screen outside its widgets: the pass when the screen opens, the
// directory's pages as the search and Load more ask, connecting (a refused choice offered again
// first), Sync now and disconnecting, and when the words of the sync line change. The view owns its
// screen.
class ContactsConnectionScreen : public QObject {
    Q_OBJECT
public:
    ContactsConnectionScreen(PhoneContactSync& sync, DesktopAddressBook& book, std::function<QString()> assistantName,
                             Clock& clock = Clock::system());
    ~ContactsConnectionScreen() override;
    // The connection screen's view; it takes the screen.
    static PhoneContactsView* view(PhoneContactSync& sync, DesktopAddressBook& book,
                                   std::function<QString()> assistantName, QWidget* parent = nullptr,
                                   Clock& clock = Clock::system());

    PhoneContactSync& sync() const { return sync_; }
    DesktopAddressBook& book() const { return book_; }
    QString assistantName() const { return assistantName_ ? assistantName_() : QString(); }
    // The user closed the chooser or the desktop refused: choosing again is the way to give access.
    static bool refused(AddressBookAuthorization access);

    // The screen opened: a pass runs; the store decides whether anything is uploaded.
    void opened();
    // The first page of the directory for `query`; the store drops superseded pages.
    void search(const QString& query);
    void more(const QString& query);
    void syncNow();
    void disconnect();
    // A chooser closed once is no refusal for good: connecting shows it again, then connects.
    void connectContacts();
    // The synced contact's page.
    PhoneContactDetailView* contact(QString identifier, QWidget* parent = nullptr);

    // "Synced 5 minutes ago", as of now; none before the first sync.
    std::optional<QString> syncLine() const;
    // While the sync line is on screen, syncLineChanged comes when its words change; hidden, no
    // wait is left running.
    void followSyncLine(bool shown);

signals:
    void syncLineChanged();

private:
    QCoro::Task<> chooseAndConnect();
    QCoro::Task<> announceSyncLineChange(std::chrono::milliseconds after, CancellationToken cancel);

    PhoneContactSync& sync_;
    DesktopAddressBook& book_;
    std::function<QString()> assistantName_;
    Clock& clock_;
    std::optional<CancellationToken> syncLineWait_;
    // A choice was made while a pass ran: connecting follows once it ended.
    bool connectWhenIdle_ = false;
};

// One synced contact outside its page, trusted only for the directory version it was fetched for:
// the page reads it each time it shows and again for a new version; hiding the page ends the read.
class SyncedContactScreen : public MiniAppScreen {
    Q_OBJECT
public:
    enum class State { loading, shown, failed, unavailable };

    SyncedContactScreen(PhoneContactSync& sync, QString identifier);
    // The contact's page; it takes the screen.
    static PhoneContactDetailView* page(PhoneContactSync& sync, QString identifier, QWidget* parent = nullptr);

    State state() const;
    // The record when it belongs to the store's current version and the directory is connected.
    const PhoneContactRecord* current() const;
    const std::optional<PhoneContactRecord>& fetched() const { return fetched_; }
    const std::optional<QString>& error() const { return read_.error(); }

    QString readKey() const override;
    bool hasRead(const QString&) const override { return false; }
    void read(bool again, CancellationToken cancel) override;

private:
    QCoro::Task<> run(CancellationToken cancel);

    PhoneContactSync& sync_;
    QString identifier_;
    std::optional<PhoneContactRecord> fetched_;
    std::optional<qint64> loadedVersion_;
    // Whether the read under way, or the last one, answered: till then the page shows it loading.
    bool answered_ = false;
    // A new version ends the read before.
    StoreRead read_{this};
};

} // namespace tessary

#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/HeldAnswers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace tessary::standin {

// Contacts saved with Quibb, versioned (a change or deletion at a stale version answers 409), the
// owner's own card under "people/me", and the account's Google contacts behind the Google connection,
// paged by token. The synced address-book directory is the phone contacts module's.
class ContactsModule : public StandInModule {
public:
    static constexpr int pageSize = 50;
    static constexpr int googlePageSize = 50;
    // A saved contact's body, all of one account's saved contacts together, and those of every account;
    // past them, 413.
    static constexpr qsizetype maxContactBytes = 2 * 1024 * 1024;
    static constexpr qsizetype maxAccountBytes = 32 * 1024 * 1024;
    static constexpr qsizetype maxTotalBytes = 2 * maxAccountBytes;
    // Accounts are free to make: past this many, or when a new one's seeds would pass the total, the one
    // asked for least recently is forgotten (it starts from its seeds again if it comes back).
    static constexpr int maxAccounts = 16;

    struct Account {
        std::vector<QJsonObject> saved; // in the order they were made; the owner's card first
        std::vector<QJsonObject> google;
        qint64 nextID = 1;
        qsizetype savedBytes = 0; // the saved contacts' encoded size
        quint64 lastUse = 0;
    };

    void install(StandInServer& server) override;

    // ---- scripts for tests and demos ----
    // How many saved and Google contacts a new account starts with.
    int seededSaved = 2000;
    int seededGoogle = 120;
    // The next change or creation is stored, then answered with 500.
    bool failAfterApplying = false;
    // Google pages answer the token they were asked with as the next one.
    bool repeatPageToken = false;
    // Requests held back until released, by method.
    HeldAnswers held;

    // ---- state, for tests ----
    Account& account(const QUuid& user);
    int accountsKept() const { return int(accounts_.size()); }
    // The saved contacts' encoded size, over every account kept.
    qsizetype totalSavedBytes() const { return totalBytes_; }
    // The saved contact with this id, if any.
    std::optional<QJsonObject> saved(const QUuid& user, const QString& id);
    // A saved contact as the list and detail answer it; fields not given take their empty values.
    static QJsonObject savedContact(const QString& id, qint64 version, const QJsonObject& fields, bool owner = false);

private:
    std::optional<QUuid> user(const Request& request, Response& refusal);
    Response list(const Request& request);
    Response person(const Request& request);
    Response create(const Request& request);
    Response change(const Request& request);
    Response remove(const Request& request);
    Response googleList(const Request& request);
    Response googlePerson(const Request& request);
    std::optional<Response> googleRefusal(const Request& request, std::optional<QUuid>& user);
    void seed(Account& account) const;
    // Why a body may not be stored over `replaced` (none for a new contact), or none when it may.
    std::optional<Response> tooLarge(const Account& account, const Request& request, const QJsonObject* replaced) const;
    // Counts a change of an account's saved bytes.
    void addSavedBytes(Account& account, qsizetype bytes);

    StandInServer* server_ = nullptr;
    std::map<QUuid, Account> accounts_;
    qsizetype totalBytes_ = 0;
    quint64 uses_ = 0;
};

} // namespace tessary::standin

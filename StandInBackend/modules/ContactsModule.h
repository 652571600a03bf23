#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/HeldAnswers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace tessary::standin {

// Contacts saved with Quibb, versioned (a change or deletion at a stale version answers 409), the
// owner's own card under "people/me", and the account's Google contacts behind the Google connection,
// paged by token. The synced address-book directory is the phone contacts module's.
//
// What an account saves is kept in the stand-in's database, as its accounts and conversations are, and
// is never forgotten; ids are never made twice. The owner's card and the seeded contacts an account
// starts with are made from their numbers as they are read, so only what was saved over them, or
// removed of them, takes room. A change is answered only once it has landed whole, and each contact is
// a row of its own beside the text it is searched by, so that a request reads what it answers.
class ContactsModule : public StandInModule {
public:
    static constexpr int pageSize = 50;
    static constexpr int googlePageSize = 50;
    // A saved contact's body, all that one account keeps, and what every account keeps together; past
    // them, 413. What is kept is counted as stored: each contact's text, the text it is searched by and
    // `rowBytes` beside them.
    static constexpr qsizetype maxContactBytes = 2 * 1024 * 1024;
    static constexpr qsizetype maxAccountBytes = 32 * 1024 * 1024;
    static constexpr qsizetype maxTotalBytes = 2 * maxAccountBytes;
    static constexpr qsizetype rowBytes = 128;

    // An account's saved contacts as they are listed, for tests.
    struct Account {
        std::vector<QJsonObject> saved; // in the order they were made; the owner's card first
        qint64 nextID = 1;
        qsizetype savedBytes = 0; // what the account keeps, counted as the bounds count it
    };

    void install(StandInServer& server) override;

    // ---- scripts for tests and demos ----
    // How many saved and Google contacts a new account starts with.
    int seededSaved = 2000;
    int seededGoogle = 120;
    // The next change or creation is stored, then answered with 500.
    bool failAfterApplying = false;
    // Called inside a removal, once the contact's row is gone and before its room is given back: a test
    // stops the program there.
    std::function<void()> midRemoval;
    // Google pages answer the token they were asked with as the next one.
    bool repeatPageToken = false;
    // Requests held back until released, by method.
    HeldAnswers held;

    // ---- state, for tests ----
    Account account(const QUuid& user) const;
    // What every account keeps, counted as the bounds count it.
    qsizetype totalSavedBytes() const { return totalBytes_; }
    // The saved contact with this id, if any.
    std::optional<QJsonObject> saved(const QUuid& user, const QString& id) const;
    // Keeps `contact` as it is, after the account's others: an id the stand-in itself would not make.
    void add(const QUuid& user, const QJsonObject& contact);
    // A saved contact as the list and detail answer it; fields not given take their empty values.
    static QJsonObject savedContact(const QString& id, qint64 version, const QJsonObject& fields, bool owner = false);

private:
    // What the database holds for an account; an account that never saved anything has no row.
    struct Kept {
        qint64 seeds = 0; // contacts "c1" to "c<seeds>" are seeded
        qint64 nextID = 1;
        qsizetype bytes = 0;
        bool stored = false;
    };
    // One contact as the database keeps it: its text (none for a removal mark), the text it is searched
    // by (none when it is not listed) and what it is counted for.
    struct Row {
        std::optional<QByteArray> json;
        std::optional<QString> search;
        qsizetype bytes = 0;
    };
    // One contact as read: what the database holds over a seeded one, a seeded one as made, or none.
    struct Found {
        qint64 seq = 0;
        std::optional<QJsonObject> contact; // none: a seeded contact that was removed
        qsizetype bytes = 0; // what it takes as kept; 0 for one made from its number
    };

    std::optional<QUuid> user(const Request& request, Response& refusal);
    Response list(const Request& request);
    Response person(const Request& request);
    Response create(const Request& request);
    Response change(const Request& request);
    Response remove(const Request& request);
    Response googleList(const Request& request);
    Response googlePerson(const Request& request);
    std::optional<Response> googleRefusal(const Request& request, std::optional<QUuid>& user);

    static Row rowOf(const std::optional<QJsonObject>& contact);
    // Moves contacts kept by an earlier run, one text each, into rows with their search text.
    void migrate();
    Kept kept(const QUuid& user) const;
    // The contact with this id, as the database or the seeds have it.
    std::optional<Found> find(const QUuid& user, const Kept& account, const QString& id) const;
    // The stored text of the contact at `seq`; none when there is none.
    std::optional<QByteArray> storedText(const QString& userKey, qint64 seq) const;
    // Calls `visit` with each contact in order, the removed ones left out, until it answers false.
    void forEach(const QUuid& user, const std::function<bool(const QJsonObject&)>& visit) const;
    // The search text of the seeded contacts up to `seeds`, by number.
    const std::vector<QString>& seededSearch(qint64 seeds) const;
    // Why `bytes` more (fewer when negative) may not be kept, or none when they may.
    std::optional<Response> noRoom(const Kept& account, qsizetype bytes) const;
    // Stores `row` under `id`, and the account's new count and next id, `bytes` more than before; the
    // answer when it did not land.
    std::optional<Response> store(const QUuid& user, const Kept& account, const QString& id, qint64 seq, const Row& row,
                                  qsizetype bytes);
    // The Google contacts every account sees.
    std::vector<QJsonObject> google() const;

    StandInServer* server_ = nullptr;
    qsizetype totalBytes_ = 0;
    mutable std::vector<QString> seededSearch_;
};

} // namespace tessary::standin

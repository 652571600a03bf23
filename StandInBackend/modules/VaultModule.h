#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/HeldAnswers.h"

#include <QHash>
#include <QJsonObject>
#include <QUuid>

#include <vector>

namespace tessary::standin {

// The vault at the stand-in, per account: items of every template (cards only while the
// account's "vault_cards" capability is on), concealed values kept here and revealed one field at
// a time, the server forms of new items, and saves and deletions that really change the items,
// each save raising the item's version. Tests script statuses through the server's scripts, hold
// requests and answers (`held`), and a save that is stored but answered with 500.
class VaultModule : public StandInModule {
public:
    // A saved item as kept, far past the application's: a template's few fields of at most 4,096
    // characters each. Past it 413, and past the items an account keeps. Each item the account saved
    // is held in its room.
    static constexpr qsizetype maxItemBytes = 256 * 1024;
    static constexpr int maxItems = 500;

    void install(StandInServer& server) override;

    // The next save is applied and then answered with 500.
    bool saveFailsAfterApplying = false;
    // Requests held back for tests: the list, saves, reveals and the templates.
    HeldAnswers held;

    // ---- state, for tests ----
    std::vector<QJsonObject> items(const QUuid& user);
    int version(const QUuid& user, const QString& itemID);
    int reveals(const QUuid& user) const { return reveals_.value(user); }
    // Item ids of the seed, for tests.
    static QString seedID(int index);

private:
    struct Item {
        QJsonObject record; // with concealed values
        int version = 1;
        qsizetype bytes = 0; // what it is held for; 0 for a seeded item never saved
    };
    struct Account {
        std::vector<Item> items;
    };

    Account& account(const QUuid& user);
    bool cardsAllowed(const QUuid& user);
    Response list(const Request& request);
    Response save(const Request& request, bool create);
    Response reveal(const Request& request);
    Response remove(const Request& request);
    Response templates(const Request& request);
    static QJsonObject withoutSecrets(QJsonObject record);

    StandInServer* server_ = nullptr;
    QHash<QUuid, Account> accounts_;
    QHash<QUuid, int> reveals_;
};

} // namespace tessary::standin

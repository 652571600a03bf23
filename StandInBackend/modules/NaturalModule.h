#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QJsonObject>
#include <QUuid>

#include <deque>
#include <memory>
#include <deque>
#include <optional>
#include <vector>

namespace tessary::standin {

// Natural at the stand-in, per account: three wallets (US dollars, euros and a dollar vault), a
// history of 2,400 activity entries paged by cursor with the account's own movements on top, and
// money movements: a proposal prepared from a draft, a confirmation that moves the money once
// however often it comes, and the proposal's status. The dollar wallet's ledger refuses a payment
// past its available balance, saying why: the proposal comes back DECLINED, a confirmation leaves the
// movement FAILED. Every route needs Natural connected (409 otherwise). Tests script held answers,
// failures and dropped connections.
class NaturalModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    static constexpr int historyCount = 2400;
    static constexpr int pageSize = 50;
    static constexpr qint64 startingBalance = 1250000; // minor units of the dollar wallet
    static constexpr const char* dollarWallet = "wal_usd_everyday";
    // A recipient as long as an e-mail address can be (past it, 422); an account's newest proposals and
    // movements, each held in its room while kept.
    static constexpr qsizetype maxRecipientCharacters = 254;
    static constexpr int maxProposals = 200;
    static constexpr int maxMovements = 500;

    enum class Route { wallets, transactions, propose, confirm, status };

    // ---- scripts ----
    // The next request of the route waits for `release`, which answers it as the account stands then.
    void holdNext(Route route) { holds_.push_back(route); }
    void release();
    qsizetype heldCount() const { return qsizetype(held_.size()); }
    // The next request of the route fails with `status` and changes nothing.
    void failNext(Route route, int status) { failures_.push_back({route, status}); }
    // The next confirmation moves the money and then answers 500.
    bool confirmFailsAfterApplying = false;
    // The next confirmation moves the money and then closes the connection without an answer.
    bool dropAfterConfirm = false;
    // Proposals quote this fee (a review the client must not confirm on its own).
    std::optional<QString> quotedFee;
    // Proposals name this recipient instead of the one asked for.
    std::optional<QString> changedRecipient;
    // The next proposal carries this approval id.
    std::optional<QString> nextApprovalID;
    // A confirmed movement ends in this status instead of COMPLETED (send) or OPEN (request).
    std::optional<QString> confirmedStatus;

    // The dollar wallet's available balance of the account, in cents.
    void setAvailable(const QUuid& user, qint64 cents) { account(user).available = cents; }

    // ---- state, for tests ----
    // Movements confirmed for the account, newest first, as activity entries.
    std::vector<QJsonObject> movements(const QUuid& user) const;
    qint64 available(const QUuid& user) const;

private:
    struct Proposal {
        QJsonObject record;
        bool applied = false;
        qsizetype bytes = 0; // what it is held for
    };
    struct Account {
        qint64 available = startingBalance;
        std::vector<QJsonObject> movements; // newest first
        QHash<QString, Proposal> proposals;
        std::deque<QString> proposed; // the proposals' ids, oldest first
        int sequence = 0;
    };
    struct Held {
        Route route;
        Request request;
        std::shared_ptr<StreamWriter> writer;
    };

    // What a record takes as it is held.
    static qsizetype heldBytes(const QJsonObject& record);
    void receive(Route route, const Request& request, std::shared_ptr<StreamWriter> writer);
    void answer(Route route, const Request& request, StreamWriter& writer);
    Response wallets(const QUuid& user);
    Response transactions(const QUuid& user, const Request& request);
    Response propose(const QUuid& user, const Request& request);
    // Absent when the connection is to be dropped.
    std::optional<Response> confirm(const QUuid& user, const Request& request);
    Response status(const QUuid& user, const Request& request);
    Account& account(const QUuid& user);

    StandInServer* server_ = nullptr;
    QHash<QUuid, Account> accounts_;
    std::deque<Route> holds_;
    std::deque<std::pair<Route, int>> failures_;
    std::vector<Held> held_;
};

} // namespace tessary::standin

#pragma once

#include "StandInBackend/StandInServer.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QUuid>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace tessary::standin {

// Link at the stand-in, per account: the shared accounts' money snapshot of every month of the
// last two years in dollars and euros (transfers, card repayments and categories among thousands
// of transactions), purchases in every status with approval and activity pages on the Link web
// app's host, payment methods of each type, and the Link balance, which takes a requested set-up
// a few balance reads after the set-up link was asked for. Every route needs Link connected (409
// otherwise). Tests script held answers and failures. The Link web app's pages (wallet, approval
// with "Approve" and "Decline", activity, balance set-up) are the stand-in's own, served on its
// origin; the links name them there once `webOrigin` is set (the program sets it when it serves TLS).
class LinkModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    enum class Route { money, purchases, methods, purchase, balance, setup };

    static constexpr int monthsKept = 24;
    // Balance reads after a set-up request before the balance shows it.
    static constexpr int readsUntilSetupApplies = 3;
    static constexpr const char* pendingPurchase = "5f0c2f5e-4a3b-4c1d-9e8f-0a1b2c3d4e01";

    // ---- scripts ----
    // The next request of the route waits for `release`, which answers it as the account stands then.
    void holdNext(Route route) { holds_.push_back(route); }
    void release();
    qsizetype heldCount() const { return qsizetype(held_.size()); }
    // The next request of the route fails with `status`; a `detail` replaces the body's sentence,
    // and a body that is not JSON is written as it is.
    void failNext(Route route, int status, std::optional<QString> detail = std::nullopt, bool plainBody = false)
    {
        failures_.push_back({route, status, std::move(detail), plainBody});
    }
    // Set-up links on this origin instead of the Link web app's ("http://app.link-wallet.example").
    std::optional<QString> setupOrigin;
    // Where the links send the browser: "https://127.0.0.1:8443" for the stand-in's own pages;
    // unset, the shipped Link host.
    std::optional<QString> webOrigin;
    // The day the newest month ends on (today, UTC, unless set).
    std::optional<QDate> today;
    // This many extra money-out transactions in the newest dollar month.
    int extraTransactions = 0;

    // ---- state, for tests ----
    struct Setup {
        std::optional<qint64> balance;
        std::optional<qint64> limit;
    };
    // The set-ups an account keeps: past them the oldest is forgotten and its page ends.
    static constexpr int maxSetups = 100;
    // The set-up bodies received and kept, oldest first.
    std::vector<Setup> setups(const QUuid& user) const { return accounts_.value(user).setups; }
    QJsonObject balance(const QUuid& user);
    // What the user chose on a purchase's approval page ("approved", "denied"), if anything.
    std::optional<QString> decision(const QUuid& user, int purchase) const;
    static QString monthKey(const QDate& date);
    // The snapshot the route answers for a month and a currency.
    QJsonObject snapshot(const QString& month, const QString& currency, const QString& timezone);

private:
    struct Account {
        std::optional<qint64> available; // cents; none until a balance is set up
        std::optional<qint64> perPurchase; // cents
        int generation = 1;
        std::vector<Setup> setups;
        int forgottenSetups = 0; // set-ups made before the oldest kept
        std::optional<Setup> pending;
        int readsSincePending = 0;
        QHash<int, QString> decisions; // purchase index → status chosen on its approval page
    };
    struct Failure {
        Route route;
        int status;
        std::optional<QString> detail;
        bool plainBody;
    };
    struct Held {
        Route route;
        Request request;
        std::shared_ptr<StreamWriter> writer;
    };

    void receive(Route route, const Request& request, std::shared_ptr<StreamWriter> writer);
    void answer(Route route, const Request& request, StreamWriter& writer);
    Response respond(Route route, const QUuid& user, const Request& request);
    Response setup(const QUuid& user, const Request& request);
    QDate day() const;
    QString origin() const;
    Response page(const Request& request, const QString& which);

    StandInServer* server_ = nullptr;
    QHash<QUuid, Account> accounts_;
    std::deque<Route> holds_;
    std::deque<Failure> failures_;
    std::vector<Held> held_;
};

} // namespace tessary::standin

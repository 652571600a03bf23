#pragma once

#include "StandInBackend/StandInServer.h"

#include <QJsonObject>
#include <QUuid>

#include <deque>
#include <memory>
#include <vector>

namespace tessary::standin {

// QuickBooks at the stand-in: the status GET "/api/v1/connections/quickbooks" answers is the
// account's QuickBooks connection as the Connections module keeps it, so the sign-in page, the
// summary and this route always agree. Tests put the connection in any status and script held
// answers and failures.
class QuickBooksModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    static constexpr const char* company = "Harbor Books LLC";

    // ---- scripts ----
    // The account's connection in `status` ("connected", "reconnect_required", "unavailable",
    // "disconnected" or any other word); a connected one names the company.
    void setStatus(const QUuid& user, const QString& status);
    // The next status request waits until `release` answers it, as the account stands then; held
    // requests are released oldest first, one a call.
    void holdNext() { ++holds_; }
    void release();
    qsizetype heldCount() const { return qsizetype(held_.size()); }
    // The next status request fails with `status` (401: as an unknown session would).
    void failNext(int status) { failures_.push_back(status); }

    // ---- state, for tests ----
    qsizetype statusReads() const { return reads_; }

private:
    struct Held {
        Request request;
        std::shared_ptr<StreamWriter> writer;
    };

    void receive(const Request& request, std::shared_ptr<StreamWriter> writer);
    Response answer(const Request& request);

    StandInServer* server_ = nullptr;
    int holds_ = 0;
    std::deque<int> failures_;
    std::vector<Held> held_;
    qsizetype reads_ = 0;
};

} // namespace tessary::standin

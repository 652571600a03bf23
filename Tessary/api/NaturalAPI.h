/*
 * Declares the Natural client, which sits on two collaborators: one for the connection status and
 * one for the requests to Natural's own endpoints.
 */
#pragma once

#include "TessaryCore/money/NaturalClient.h"

namespace tessary {

// Declarations suffice because this header only holds references to both types.
class APIClient;
class ConnectionsClient;

// Natural's connection status, wallets and activity, and the money proposal, its confirmation
// and its status, over the application's transport.
class NaturalAPI : public NaturalClient {
public:
    // Stores references and owns neither object, so both must outlive this one and its running
    // tasks.
    NaturalAPI(APIClient& api, ConnectionsClient& connections) : api_(api), connections_(connections) { }
    static NaturalAPI& shared();

    QCoro::Task<ServiceConnection> naturalConnection(QString token) override;
    QCoro::Task<NativeNaturalWalletPage> naturalWallets(QString token) override;
    QCoro::Task<NativeNaturalTransactionPage> naturalTransactions(std::optional<QString> cursor,
                                                                  QString token) override;
    QCoro::Task<NaturalMoneyProposal> proposeNaturalMoney(NaturalMoneyDraft draft, QString token) override;
    QCoro::Task<NaturalMoneyProposal> confirmNaturalMoney(QString approvalID, QString token) override;
    QCoro::Task<NaturalMoneyProposal> naturalMoneyProposal(QString approvalID, QString token) override;

    // The root for creating a proposal; confirming and looking up append the approval id to it.
    static constexpr const char* proposalsPath = "/api/v1/connections/natural/money/proposals";

private:
    APIClient& api_;
    ConnectionsClient& connections_;
};

} // namespace tessary

/*
 * Stands in for a NaturalClient in tests by parking calls as HeldRequest entries, one vector for
 * each kind of call, until the test answers or fails them. An override hands its arguments to hold
 * together with the matching vector, so the test finds the entries there in call order. settleAll
 * belongs at the end of a test: it fails what is still unsettled and runs the event loop so that
 * waiting coroutines can finish.
 */
#pragma once

#include "TessaryCore/money/NaturalClient.h"
#include "tests/support/HeldRequest.h"

#include <QCoreApplication>

namespace tessary::test {

// Every Natural request held until the test answers it.
class FakeNaturalClient : public NaturalClient {
public:
    // The first template argument is the type of the answer, the ones after it are the call's
    // arguments in order.
    std::vector<HeldRequest<ServiceConnection, QString>> connections;
    std::vector<HeldRequest<NativeNaturalWalletPage, QString>> wallets;
    std::vector<HeldRequest<NativeNaturalTransactionPage, std::optional<QString>, QString>> transactions;
    std::vector<HeldRequest<NaturalMoneyProposal, NaturalMoneyDraft, QString>> proposals;
    std::vector<HeldRequest<NaturalMoneyProposal, QString, QString>> confirms;
    std::vector<HeldRequest<NaturalMoneyProposal, QString, QString>> statuses;

    // Fails whatever is still waiting, so that no request outlives the test.
    void settleAll()
    {
        bool waiting = true;
        // A failure can wake code that sends another request, so the sweep repeats until a round
        // finds nothing unsettled. The cap of 16 keeps code that retries without end from hanging
        // the test.
        for (int round = 0; waiting && round < 16; ++round) {
            waiting = false;
            const auto fail = [&waiting](auto& held) {
                for (auto& h : held) {
                    if (!h.pending->settled()) {
                        waiting = true;
                        h.fail(APIError::networkError({}));
                    }
                }
            };
            fail(connections);
            fail(wallets);
            fail(transactions);
            fail(proposals);
            fail(confirms);
            fail(statuses);
            for (int i = 0; i < 4; ++i)
                QCoreApplication::processEvents();
        }
    }

    QCoro::Task<ServiceConnection> naturalConnection(QString token) override
    {
        return hold(connections, std::move(token));
    }
    QCoro::Task<NativeNaturalWalletPage> naturalWallets(QString token) override
    {
        return hold(wallets, std::move(token));
    }
    QCoro::Task<NativeNaturalTransactionPage> naturalTransactions(std::optional<QString> cursor, QString token) override
    {
        return hold(transactions, std::move(cursor), std::move(token));
    }
    // As the transport does: a draft without a canonical amount is refused before anything is sent.
    QCoro::Task<NaturalMoneyProposal> proposeNaturalMoney(NaturalMoneyDraft draft, QString token) override
    {
        // This runs inside a coroutine, so an exception from proposalBody reaches the caller
        // through the task, and proposals gets no entry.
        const NaturalMoneyDraft body = proposalBody(draft);
        co_return co_await hold(proposals, body, std::move(token));
    }
    QCoro::Task<NaturalMoneyProposal> confirmNaturalMoney(QString approvalID, QString token) override
    {
        return hold(confirms, std::move(approvalID), std::move(token));
    }
    QCoro::Task<NaturalMoneyProposal> naturalMoneyProposal(QString approvalID, QString token) override
    {
        return hold(statuses, std::move(approvalID), std::move(token));
    }
};

} // namespace tessary::test

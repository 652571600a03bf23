#pragma once

#include "TessaryCore/money/LinkClient.h"
#include "tests/support/HeldRequest.h"

#include <QCoreApplication>

namespace tessary::test {

// Every Link request held until the test answers it; a request whose token is cancelled fails at
// once, as the transport's aborted exchange does.
class FakeLinkClient : public LinkClient {
public:
    std::vector<HeldRequest<NativeMoneySnapshot, QString, QString, QString, QString>> snapshots;
    std::vector<HeldRequest<NativeWalletConnection, QString>> connections;
    std::vector<HeldRequest<NativeWalletPage, QString>> purchases;
    std::vector<HeldRequest<NativeWalletMethodsPage, QString>> methods;
    std::vector<HeldRequest<NativeWalletPurchase, QString, QString>> purchase;
    std::vector<HeldRequest<NativeLinkBalance, QString>> balances;
    std::vector<HeldRequest<NativeLinkBalanceSetupResult, NativeLinkBalanceSetup, QString>> setups;

    void settleAll()
    {
        bool waiting = true;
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
            fail(snapshots);
            fail(connections);
            fail(purchases);
            fail(methods);
            fail(purchase);
            fail(balances);
            fail(setups);
            for (int i = 0; i < 4; ++i)
                QCoreApplication::processEvents();
        }
    }

    QCoro::Task<NativeMoneySnapshot> fetchSnapshot(QString month, QString currency, QString timezone, QString token,
                                                   CancellationToken cancel) override
    {
        return cancellable(snapshots, cancel, std::move(month), std::move(currency), std::move(timezone),
                           std::move(token));
    }
    QCoro::Task<NativeWalletConnection> linkConnection(QString token, CancellationToken cancel) override
    {
        return cancellable(connections, cancel, std::move(token));
    }
    QCoro::Task<NativeWalletPage> linkPurchases(QString token, CancellationToken cancel) override
    {
        return cancellable(purchases, cancel, std::move(token));
    }
    QCoro::Task<NativeWalletMethodsPage> linkPaymentMethods(QString token, CancellationToken cancel) override
    {
        return cancellable(methods, cancel, std::move(token));
    }
    QCoro::Task<NativeWalletPurchase> linkPurchase(QString id, QString token, CancellationToken cancel) override
    {
        return cancellable(purchase, cancel, std::move(id), std::move(token));
    }
    QCoro::Task<NativeLinkBalance> linkBalance(QString token, CancellationToken cancel) override
    {
        return cancellable(balances, cancel, std::move(token));
    }
    QCoro::Task<NativeLinkBalanceSetupResult> setupLinkBalance(NativeLinkBalanceSetup body, QString token) override
    {
        return hold(setups, std::move(body), std::move(token));
    }

private:
    template <typename T, typename... Arguments>
    QCoro::Task<T> cancellable(std::vector<HeldRequest<T, Arguments...>>& into, CancellationToken cancel,
                               Arguments... arguments)
    {
        into.push_back({{std::move(arguments)...}});
        auto pending = into.back().pending;
        cancel.onCancel([pending] {
            if (!pending->settled())
                pending->answer(failing<T>(APIError::networkError({})));
        });
        co_return co_await pending->wait({}, false);
    }
};

} // namespace tessary::test

#include "Tessary/api/LinkAPI.h"

#include "Tessary/api/APIClient.h"

namespace tessary {

LinkAPI& LinkAPI::shared()
{
    static LinkAPI* api = new LinkAPI(APIClient::shared());
    return *api;
}

template <typename T>
QCoro::Task<T> LinkAPI::read(QString path, QList<QPair<QString, QString>> items, QString token, CancellationToken cancel)
{
    HTTPRequest request = api_.makeRequest(path, items, "GET", std::nullopt, token);
    request.cancel = std::move(cancel);
    auto pending = api_.perform<T>(std::move(request), std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeMoneySnapshot> LinkAPI::fetchSnapshot(QString month, QString currency, QString timezone,
                                                        QString token, CancellationToken cancel)
{
    APIClient::QueryItems items{{QStringLiteral("timezone"), timezone}};
    if (!month.isEmpty())
        items.append({QStringLiteral("month"), month});
    if (!currency.isEmpty())
        items.append({QStringLiteral("currency"), currency.toLower()});
    auto pending = read<NativeMoneySnapshot>(QStringLiteral("/link/money"), items, std::move(token), std::move(cancel));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeWalletConnection> LinkAPI::linkConnection(QString token, CancellationToken cancel)
{
    auto pending = read<NativeWalletConnection>(QStringLiteral("/link/connection"), {}, std::move(token), std::move(cancel));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeWalletPage> LinkAPI::linkPurchases(QString token, CancellationToken cancel)
{
    auto pending = read<NativeWalletPage>(QStringLiteral("/link/purchases"), {}, std::move(token), std::move(cancel));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeWalletMethodsPage> LinkAPI::linkPaymentMethods(QString token, CancellationToken cancel)
{
    auto pending
        = read<NativeWalletMethodsPage>(QStringLiteral("/link/payment-methods"), {}, std::move(token), std::move(cancel));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeWalletPurchase> LinkAPI::linkPurchase(QString id, QString token, CancellationToken cancel)
{
    // Only a UUID reaches the path, so the id cannot point the request anywhere else.
    if (!isPurchaseID(id))
        throw APIError::invalidURL();
    auto pending = read<NativeWalletPurchase>(QStringLiteral("/link/purchases/") + id, {}, std::move(token),
                                              std::move(cancel));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeLinkBalance> LinkAPI::linkBalance(QString token, CancellationToken cancel)
{
    auto pending = read<NativeLinkBalance>(QStringLiteral("/link/balance"), {}, std::move(token), std::move(cancel));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeLinkBalanceSetupResult> LinkAPI::setupLinkBalance(NativeLinkBalanceSetup body, QString token)
{
    HTTPRequest request = api_.makeRequest(QStringLiteral("/link/balance/setup"), {}, "POST", json::encodeBytes(body), token);
    // A set-up request that lost its connection is not sent again by itself.
    request.sentOnce = true;
    auto pending = api_.perform<NativeLinkBalanceSetupResult>(std::move(request), std::move(token));
    co_return co_await std::move(pending);
}

} // namespace tessary

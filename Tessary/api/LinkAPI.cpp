#include "Tessary/api/LinkAPI.h"

#include "Tessary/api/APIClient.h"

namespace tessary {

// Not a coroutine: the request is whole before anything is awaited, and only the transport's task
// holds a frame.
template <typename T>
QCoro::Task<T> LinkAPI::read(const QString& path, const QList<QPair<QString, QString>>& items, const QString& token,
                             const CancellationToken& cancel)
{
    HTTPRequest request = api_.makeRequest(path, items, "GET", std::nullopt, token);
    request.cancel = cancel;
    return api_.perform<T>(std::move(request), token);
}

QCoro::Task<NativeMoneySnapshot> LinkAPI::fetchSnapshot(QString month, QString currency, QString timezone,
                                                        QString token, CancellationToken cancel)
{
    APIClient::QueryItems items{{QStringLiteral("timezone"), timezone}};
    if (!month.isEmpty())
        items.append({QStringLiteral("month"), month});
    if (!currency.isEmpty())
        items.append({QStringLiteral("currency"), currency.toLower()});
    return read<NativeMoneySnapshot>(QStringLiteral("/link/money"), items, token, cancel);
}

QCoro::Task<NativeWalletConnection> LinkAPI::linkConnection(QString token, CancellationToken cancel)
{
    return read<NativeWalletConnection>(QStringLiteral("/link/connection"), {}, token, cancel);
}

QCoro::Task<NativeWalletPage> LinkAPI::linkPurchases(QString token, CancellationToken cancel)
{
    return read<NativeWalletPage>(QStringLiteral("/link/purchases"), {}, token, cancel);
}

QCoro::Task<NativeWalletMethodsPage> LinkAPI::linkPaymentMethods(QString token, CancellationToken cancel)
{
    return read<NativeWalletMethodsPage>(QStringLiteral("/link/payment-methods"), {}, token, cancel);
}

QCoro::Task<NativeWalletPurchase> LinkAPI::linkPurchase(QString id, QString token, CancellationToken cancel)
{
    // Only a UUID reaches the path, so the id cannot point the request anywhere else. A coroutine,
    // so that the refusal arrives where the answer would.
    if (!isPurchaseID(id))
        throw APIError::invalidURL();
    const QString path = QStringLiteral("/link/purchases/") + id;
    auto pending = read<NativeWalletPurchase>(path, {}, token, cancel);
    co_return co_await std::move(pending);
}

QCoro::Task<NativeLinkBalance> LinkAPI::linkBalance(QString token, CancellationToken cancel)
{
    return read<NativeLinkBalance>(QStringLiteral("/link/balance"), {}, token, cancel);
}

QCoro::Task<NativeLinkBalanceSetupResult> LinkAPI::setupLinkBalance(NativeLinkBalanceSetup body, QString token)
{
    HTTPRequest request =
        api_.makeRequest(QStringLiteral("/link/balance/setup"), {}, "POST", json::encodeBytes(body), token);
    // A set-up request that lost its connection is not sent again by itself.
    request.sentOnce = true;
    return api_.perform<NativeLinkBalanceSetupResult>(std::move(request), token);
}

} // namespace tessary

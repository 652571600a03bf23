#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/money/NativeLinkBalance.h"
#include "TessaryCore/money/NativeMoneySnapshot.h"
#include "TessaryCore/money/NativeWalletModels.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tessary {

// The backend's Link family: the money snapshot, the wallet's connection, purchases and payment
// methods, one purchase, the balance and the balance set-up link. Every call throws APIError; a
// cancelled token ends the request in flight (it then fails as a network error).
class LinkClient {
public:
    virtual ~LinkClient() = default;

    // "timezone" always; "month" and "currency" (lower-cased) only when not empty.
    virtual QCoro::Task<NativeMoneySnapshot> fetchSnapshot(QString month, QString currency, QString timezone,
                                                           QString token, CancellationToken cancel = {}) = 0;
    virtual QCoro::Task<NativeWalletConnection> linkConnection(QString token, CancellationToken cancel = {}) = 0;
    virtual QCoro::Task<NativeWalletPage> linkPurchases(QString token, CancellationToken cancel = {}) = 0;
    virtual QCoro::Task<NativeWalletMethodsPage> linkPaymentMethods(QString token, CancellationToken cancel = {}) = 0;
    // Refuses an id that is not a UUID (invalidURL) before anything is sent.
    virtual QCoro::Task<NativeWalletPurchase> linkPurchase(QString id, QString token,
                                                           CancellationToken cancel = {}) = 0;
    virtual QCoro::Task<NativeLinkBalance> linkBalance(QString token, CancellationToken cancel = {}) = 0;
    virtual QCoro::Task<NativeLinkBalanceSetupResult> setupLinkBalance(NativeLinkBalanceSetup body, QString token) = 0;

    // 8-4-4-4-12 hexadecimal digits in either case, nothing around them.
    static bool isPurchaseID(QStringView id);
};

} // namespace tessary

#pragma once

#include "Tessary/api/APIArea.h"
#include "TessaryCore/money/LinkClient.h"

namespace tessary {

class APIClient;

// The Link family over the application's transport: every read is a timed GET whose Link
// diagnostics travel with its timing event; the balance set-up is the one write.
class LinkAPI : public APIArea<LinkAPI, LinkClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<NativeMoneySnapshot> fetchSnapshot(QString month, QString currency, QString timezone, QString token,
                                                   CancellationToken cancel = {}) override;
    QCoro::Task<NativeWalletConnection> linkConnection(QString token, CancellationToken cancel = {}) override;
    QCoro::Task<NativeWalletPage> linkPurchases(QString token, CancellationToken cancel = {}) override;
    QCoro::Task<NativeWalletMethodsPage> linkPaymentMethods(QString token, CancellationToken cancel = {}) override;
    QCoro::Task<NativeWalletPurchase> linkPurchase(QString id, QString token, CancellationToken cancel = {}) override;
    QCoro::Task<NativeLinkBalance> linkBalance(QString token, CancellationToken cancel = {}) override;
    QCoro::Task<NativeLinkBalanceSetupResult> setupLinkBalance(NativeLinkBalanceSetup body, QString token) override;

private:
    template <typename T>
    QCoro::Task<T> read(const QString& path, const QList<QPair<QString, QString>>& items, const QString& token,
                        const CancellationToken& cancel);
};

} // namespace tessary

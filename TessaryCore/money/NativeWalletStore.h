#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/money/LinkClient.h"

#include <QCoroTask>

#include <optional>
#include <vector>

namespace tessary {

// What an embedded Link screen tells the Link screen of its own read.
enum class NativeLinkReadState { loading, ready, failed };

// The Link wallet screen's connection, purchases and payment methods, read with the session
// token: the account and the load attempt decide whether an answer still applies, a new
// connection generation empties the lists, loss of access (401, 409, unauthorized) leaves only
// a reconnect-required connection, and every failure is one fixed sentence. Main thread only.
class NativeWalletStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr const char* linkErrorText = "Could not refresh Link. Try again.";
    static constexpr const char* reconnectText = "Reconnect Link to view your wallet.";
    static constexpr const char* purchasesErrorText = "Could not refresh purchases. Try again.";
    static constexpr const char* methodsErrorText = "Could not refresh payment methods. Try again.";

    explicit NativeWalletStore(QObject* parent = nullptr);

    const std::optional<NativeWalletConnection>& connection() const { return connection_; }
    const std::vector<NativeWalletPurchase>& purchases() const { return purchases_; }
    const std::vector<NativeWalletMethod>& methods() const { return methods_; }
    bool loading() const { return read_.busy(); }
    bool methodsLoading() const { return methodsLoading_; }
    const std::optional<QString>& error() const { return read_.error(); }
    const std::optional<QString>& purchaseError() const { return purchaseError_; }
    const std::optional<QString>& methodError() const { return methodError_; }
    bool purchasesLoaded() const { return purchasesLoaded_; }
    bool methodsLoaded() const { return methodsLoaded_; }
    const std::optional<QString>& owner() const { return owner_; }
    // The open purchase's page: the list's record until its own read answers.
    const std::optional<NativeWalletPurchase>& purchase() const { return purchase_; }
    bool purchaseLoading() const { return purchaseRead_.busy(); }
    const std::optional<QString>& purchaseDetailError() const { return purchaseRead_.error(); }

    // The connection, then the lists asked for at the same time, applied as they arrive. With
    // `onlyIfNeeded` nothing is sent while the connection and the wanted lists are loaded.
    QCoro::Task<> load(QString token, LinkClient& api, bool methods, bool purchases, bool onlyIfNeeded,
                       CancellationToken cancel = {});
    // Opens the purchase `id` with the list's record, if it has one; loadPurchase reads it.
    void openPurchase(const QString& id);
    // The open purchase read again for `token`; a failure keeps what was shown and says so.
    QCoro::Task<> loadPurchase(QString id, QString token, LinkClient& api, CancellationToken cancel);
    // Forgets everything; every load in flight applies nothing more.
    void reset();
    // Everything forgotten, then a reconnect-required connection and its sentence.
    void markAccessLost();

private:
    // A connection that came: a new generation empties the lists, a lost one clears them.
    void showConnection(NativeWalletConnection next);
    QCoro::Task<> loadParts(QString token, LinkClient& api, bool methods, bool purchases, StoreRead::Wanted wanted,
                            CancellationToken cancel);
    template <typename T>
    void set(T& slot, T value)
    {
        assign(slot, std::move(value));
    }

    std::optional<NativeWalletConnection> connection_;
    std::vector<NativeWalletPurchase> purchases_;
    std::vector<NativeWalletMethod> methods_;
    bool methodsLoading_ = false;
    std::optional<QString> purchaseError_;
    std::optional<QString> methodError_;
    bool purchasesLoaded_ = false;
    bool methodsLoaded_ = false;
    std::optional<QString> owner_;
    std::optional<NativeWalletPurchase> purchase_;
    StoreRead read_{this};
    StoreRead purchaseRead_{this};
};

} // namespace tessary

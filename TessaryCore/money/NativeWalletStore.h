#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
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

    using ChangeNotifier::ChangeNotifier;

    const std::optional<NativeWalletConnection>& connection() const { return m_connection; }
    const std::vector<NativeWalletPurchase>& purchases() const { return m_purchases; }
    const std::vector<NativeWalletMethod>& methods() const { return m_methods; }
    bool loading() const { return m_loading; }
    bool methodsLoading() const { return m_methodsLoading; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& purchaseError() const { return m_purchaseError; }
    const std::optional<QString>& methodError() const { return m_methodError; }
    bool purchasesLoaded() const { return m_purchasesLoaded; }
    bool methodsLoaded() const { return m_methodsLoaded; }
    const std::optional<QString>& owner() const { return m_owner; }
    // The open purchase's page: the list's record until its own read answers.
    const std::optional<NativeWalletPurchase>& purchase() const { return m_purchase; }
    bool purchaseLoading() const { return m_purchaseLoading; }
    const std::optional<QString>& purchaseDetailError() const { return m_purchaseDetailError; }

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
    // Ends the busy state of the load that still owns the attempt.
    void finish(bool ownsAttempt);
    template <typename T>
    void set(T& slot, T value)
    {
        assign(slot, std::move(value));
    }

    std::optional<NativeWalletConnection> m_connection;
    std::vector<NativeWalletPurchase> m_purchases;
    std::vector<NativeWalletMethod> m_methods;
    bool m_loading = false;
    bool m_methodsLoading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_purchaseError;
    std::optional<QString> m_methodError;
    Generation m_attempt;
    bool m_purchasesLoaded = false;
    bool m_methodsLoaded = false;
    std::optional<QString> m_owner;
    std::optional<NativeWalletPurchase> m_purchase;
    bool m_purchaseLoading = false;
    std::optional<QString> m_purchaseDetailError;
    Generation m_purchaseAttempt;
};

} // namespace tessary

#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/money/LinkClient.h"

#include <QCoroTask>
#include <QUuid>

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
    const QUuid& attempt() const { return m_attempt; }
    bool purchasesLoaded() const { return m_purchasesLoaded; }
    bool methodsLoaded() const { return m_methodsLoaded; }
    const std::optional<QString>& owner() const { return m_owner; }

    // The connection, then the lists asked for at the same time, applied as they arrive. With
    // `onlyIfNeeded` nothing is sent while the connection and the wanted lists are loaded.
    QCoro::Task<> load(QString token, LinkClient& api, bool methods, bool purchases, bool onlyIfNeeded,
                       CancellationToken cancel = {});
    // Forgets everything; every load in flight applies nothing more.
    void reset();
    // Everything forgotten, then a reconnect-required connection and its sentence.
    void markAccessLost();

private:
    void finish(const QUuid& attempt);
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
    QUuid m_attempt = QUuid::createUuid();
    bool m_purchasesLoaded = false;
    bool m_methodsLoaded = false;
    std::optional<QString> m_owner;
};

} // namespace tessary

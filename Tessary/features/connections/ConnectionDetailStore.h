#pragma once

#include "Tessary/features/connections/NativeConnectionAuth.h"
#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/BusyRunner.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace tessary {

// What a provider's connection page reaches outside itself.
struct ConnectionPageServices {
    NativeConnectionStore* store = nullptr;
    // The signed-in account's session token; none when signed out.
    std::function<std::optional<QString>()> token;
    // Whether the hosting mini app is on screen (true when the page is not hosted).
    std::function<bool()> presented;
};

// The state and operations of one provider's connection page: the access the user chooses,
// connect through the backend's sign-in address and the browser, disconnect, and the status
// refresh after each. One operation at a time; an outcome applies only for the account that
// started it. Main thread only.
class ConnectionDetailStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr const char* operationFailedText = "Could not update this connection. Please try again.";
    static constexpr const char* loadFailedText = "Could not refresh this connection. Please try again.";

    ConnectionDetailStore(ConnectionService service, ConnectionPageServices services, bool reportsInitialLoad,
                          QObject* parent = nullptr);
    ~ConnectionDetailStore() override;

    const ConnectionService& service() const { return service_; }
    NativeConnectionStore& store() const { return *services_.store; }
    NativeConnectionAuth& auth() { return *auth_; }

    // ---- derived on every read ----
    std::optional<ServiceConnection> connection() const;
    QString title() const;
    QString serviceName() const;
    bool hasAccessChoices() const { return service_.provider == u"google" || service_.provider == u"outlook"; }
    std::vector<ConnectionService> accessOptions() const;
    bool granted(const QString& capability) const;
    bool showsSelectAll() const;
    QString continueTitle() const;
    bool showsConnectAction() const;
    bool showsDisconnect() const;
    bool showsPaymentAccess() const;
    bool showsFinancialInsights() const;
    std::optional<MiniAppLoadVisit::Outcome> visitOutcome() const;
    // The disconnect confirmation's title and message.
    QString confirmTitle() const;
    QString confirmMessage() const;

    // ---- state ----
    const std::set<QString>& selected() const { return selected_; }
    bool busy() const { return runner_->busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    const std::optional<QString>& message() const { return message_; }
    bool confirming() const;
    const std::optional<QUuid>& diagnosticAttemptID() const { return diagnosticAttemptID_; }

    // ---- input ----
    void toggle(const QString& capability);
    void selectAll();
    // Plain connect: financial insights off, no payment-access choice.
    void connectPlain() { run(false, std::nullopt); }
    void connectPaymentAccess() { run(false, true); }
    void connectFinancialInsights() { run(true, std::nullopt); }
    void requestDisconnect();
    void dismissConfirmation();
    void confirmDisconnect();

    // ---- lifecycle ----
    // The provider's connection, loaded when the page shows and again for every new token.
    QCoro::Task<> loadConnection(CancellationToken cancel = {});
    void cancelOperation();
    void presentedChanged(bool presented);

private:
    void run(bool financialInsights, std::optional<bool> paymentAccess);
    QCoro::Task<> connect(AccountGuard guard, bool financialInsights, std::optional<bool> paymentAccess);
    QCoro::Task<> disconnect(AccountGuard guard);
    QCoro::Task<> refreshAfter(AccountGuard guard);
    void setError(std::optional<QString> error) { read_.setError(std::move(error)); }

    ConnectionService service_;
    ConnectionPageServices services_;
    bool reportsInitialLoad_;
    BusyRunner* runner_;
    NativeConnectionAuth* auth_;
    std::set<QString> selected_;
    // The newest read of the connection; an older one answering later is dropped.
    StoreRead read_{this};
    std::optional<QString> message_;
    bool confirm_ = false;
    std::optional<QUuid> diagnosticAttemptID_;
};

} // namespace tessary

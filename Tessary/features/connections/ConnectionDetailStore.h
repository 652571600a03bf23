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

    const ConnectionService& service() const { return m_service; }
    NativeConnectionStore& store() const { return *m_services.store; }
    NativeConnectionAuth& auth() { return *m_auth; }

    // ---- derived on every read ----
    std::optional<ServiceConnection> connection() const;
    QString title() const;
    QString serviceName() const;
    bool hasAccessChoices() const { return m_service.provider == u"google" || m_service.provider == u"outlook"; }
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
    const std::set<QString>& selected() const { return m_selected; }
    bool busy() const { return m_runner->busy(); }
    const std::optional<QString>& error() const { return m_read.error(); }
    const std::optional<QString>& message() const { return m_message; }
    bool confirming() const;
    const std::optional<QUuid>& diagnosticAttemptID() const { return m_diagnosticAttemptID; }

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
    void setError(std::optional<QString> error) { m_read.setError(std::move(error)); }

    ConnectionService m_service;
    ConnectionPageServices m_services;
    bool m_reportsInitialLoad;
    BusyRunner* m_runner;
    NativeConnectionAuth* m_auth;
    std::set<QString> m_selected;
    // The newest read of the connection; an older one answering later is dropped.
    StoreRead m_read{this};
    std::optional<QString> m_message;
    bool m_confirm = false;
    std::optional<QUuid> m_diagnosticAttemptID;
};

} // namespace tessary

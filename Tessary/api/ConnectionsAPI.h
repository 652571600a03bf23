#pragma once

#include "Tessary/api/APIArea.h"
#include "TessaryCore/connectors/ConnectionsClient.h"

namespace tessary {

class APIClient;

// Provider connections over the application's transport: the summary, one provider, the
// sign-in address (checked before it is handed out) and the disconnect.
class ConnectionsAPI : public APIArea<ConnectionsAPI, ConnectionsClient> {
public:
    using APIArea::APIArea;

    QUrl baseURL() const override;
    QCoro::Task<NativeConnectionSummary> summary(QString token) override;
    QCoro::Task<ServiceConnection> serviceConnection(QString provider, QString token) override;
    QCoro::Task<ConnectionAuthorization> authorize(ConnectionService service, std::vector<QString> capabilities,
                                                   bool financialInsights, bool paymentAccess, QString token,
                                                   std::optional<QUuid> attemptID) override;
    QCoro::Task<> disconnect(ConnectionService service, QString token) override;

    // The refusal of a sign-in address that is not the backend's own.
    static constexpr const char* errorDomain = "Connections";
    static constexpr const char* invalidLaunchText = "Invalid connection sign-in address.";
};

} // namespace tessary

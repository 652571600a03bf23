#pragma once

#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/connectors/CustomMCPModels.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

namespace tessary {

// A checked sign-in address and the attempt identifier the rest of the sign-in carries.
struct ConnectionAuthorization {
    QUrl url;
    std::optional<QUuid> attemptID;
};

// What the connection store and the connection page ask of the backend. Every call may throw
// (APIError, or a CodedError of the "Connections" domain for a refused sign-in address).
class ConnectionsClient {
public:
    virtual ~ConnectionsClient() = default;

    // The backend the client talks to: artwork, the catalogue cache and sign-in addresses are
    // checked against it.
    virtual QUrl baseURL() const = 0;
    virtual QCoro::Task<NativeConnectionSummary> summary(QString token) = 0;
    virtual QCoro::Task<ServiceConnection> serviceConnection(QString provider, QString token) = 0;
    // Capabilities are sent in the order given (the caller sorts them).
    virtual QCoro::Task<ConnectionAuthorization> authorize(ConnectionService service, std::vector<QString> capabilities,
                                                           bool financialInsights, bool paymentAccess, QString token,
                                                           std::optional<QUuid> attemptID) = 0;
    // DELETE of the service's connection path.
    virtual QCoro::Task<> disconnect(ConnectionService service, QString token) = 0;
};

// The custom MCP endpoint family.
class CustomMCPClient {
public:
    virtual ~CustomMCPClient() = default;

    virtual QCoro::Task<CustomMCPConnections> list(QString token) = 0;
    virtual QCoro::Task<CustomMCPConnection> create(QString url, QString name, QString token) = 0;
    // A sign-in address already checked for custom MCP.
    virtual QCoro::Task<QUrl> authorize(QUuid id, QString token) = 0;
    virtual QCoro::Task<CustomMCPConnection> saveCredential(QUuid id, QString header, QString credential,
                                                            QString token) = 0;
    virtual QCoro::Task<CustomMCPConnection> remove(QUuid id, QString token) = 0;
};

} // namespace tessary

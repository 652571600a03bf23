#pragma once

#include "Tessary/api/APIArea.h"
#include "TessaryCore/connectors/ConnectionsClient.h"

namespace tessary {

class APIClient;

// User-added MCP servers over the application's transport. A server id is always one path
// segment; a credential goes into the request body and nowhere else.
class CustomMCPAPI : public APIArea<CustomMCPAPI, CustomMCPClient> {
public:
    using APIArea::APIArea;

    // The add, authorize and credential requests wait longer than the rest: the backend reaches
    // out to the server meanwhile.
    static constexpr std::chrono::milliseconds slowRequestTimeout{100000};
    // The URL-loading code of a sign-in address that is not the backend's own.
    static constexpr qint64 badServerResponse = -1011;

    QCoro::Task<CustomMCPConnections> list(QString token) override;
    QCoro::Task<CustomMCPConnection> create(QString url, QString name, QString token) override;
    QCoro::Task<QUrl> authorize(QUuid id, QString token) override;
    QCoro::Task<CustomMCPConnection> saveCredential(QUuid id, QString header, QString credential,
                                                    QString token) override;
    QCoro::Task<CustomMCPConnection> remove(QUuid id, QString token) override;
};

} // namespace tessary

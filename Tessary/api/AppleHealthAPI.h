#pragma once

#include "Tessary/api/APIClient.h"
#include "TessaryCore/net/AppleHealthClient.h"

namespace tessary {

// The Health service over a transport of its own: the engine's requests never reach the
// application's session-invalid or access-denied handlers.
class AppleHealthAPI : public AppleHealthClient {
public:
    explicit AppleHealthAPI(APIClient& api);

    QCoro::Task<AppleHealthStatus> status(QString token) override;
    QCoro::Task<AppleHealthStatus> disconnect(QString token) override;
    QCoro::Task<AppleHealthPage> records(QString family, qint64 offset, QString token) override;
    QCoro::Task<AppleHealthRecord> record(QString id, QString token) override;
    QCoro::Task<AppleHealthMetricPage> metrics(QString metric, QString grouping, QString start, QString end,
                                               QString token) override;
    QCoro::Task<AppleHealthStatus> upload(QUuid installation, QByteArray batch, QString token) override;

private:
    APIClient& api_;
};

} // namespace tessary

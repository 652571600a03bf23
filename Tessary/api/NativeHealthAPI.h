#pragma once

#include "Tessary/api/APIClient.h"
#include "TessaryCore/net/NativeHealthClient.h"

namespace tessary {

// The Health reader's requests on the application's client.
class NativeHealthAPI : public NativeHealthClient {
public:
    explicit NativeHealthAPI(APIClient& api);
    static NativeHealthAPI& shared();

    QCoro::Task<NativeHealthStatus> status(QString token) override;
    QCoro::Task<std::vector<NativeHealthPoint>> metrics(std::vector<QString> metrics, QString start, QString end,
                                                        QString grouping, QString token) override;
    QCoro::Task<AppleHealthPage> records(QString family, std::optional<qint64> offset, QString token) override;
    QCoro::Task<AppleHealthRecord> record(QString id, QString token) override;

private:
    APIClient& api_;
};

} // namespace tessary

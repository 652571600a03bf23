#pragma once

#include "Tessary/api/APIClient.h"
#include "TessaryCore/net/DeviceClient.h"

namespace tessary {

// The push-binding endpoints over the application's transport.
class DeviceAPI : public DeviceClient {
public:
    explicit DeviceAPI(APIClient& api);
    // Over the process-wide transport, APIClient::shared().
    static DeviceAPI& shared();

    QCoro::Task<DeviceRegisterResponse> registerDevice(QString pushToken, QString token,
                                                       std::optional<QString> previousBinding) override;
    QCoro::Task<> deleteBinding(QString path, QString token) override;

private:
    APIClient& api_;
};

} // namespace tessary

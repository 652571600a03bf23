/*
 * Declares a thin client that keeps no state of its own and runs on the transport reference its
 * base provides.
 */
#pragma once

#include "Tessary/api/APIArea.h"
#include "Tessary/api/APIClient.h"
#include "TessaryCore/net/DeviceClient.h"

namespace tessary {

// The push-binding endpoints over the application's transport.
class DeviceAPI : public APIArea<DeviceAPI, DeviceClient> {
public:
    using APIArea::APIArea;

    // An absent previousBinding stays absent in the request body.
    QCoro::Task<DeviceRegisterResponse> registerDevice(QString pushToken, QString token,
                                                       std::optional<QString> previousBinding) override;
    // The path reaches the transport unchanged.
    QCoro::Task<> deleteBinding(QString path, QString token) override;
};

} // namespace tessary

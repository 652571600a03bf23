#pragma once

#include "TessaryCore/account/APIDTOs.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tessary {

// The push-binding endpoints of the device. Every call may fail by throwing APIError.
class DeviceClient {
public:
    virtual ~DeviceClient() = default;

    virtual QCoro::Task<DeviceRegisterResponse> registerDevice(QString pushToken, QString token,
                                                               std::optional<QString> previousBinding) = 0;
    // Removes a binding; `path` is "devices/<binding id>".
    virtual QCoro::Task<> deleteBinding(QString path, QString token) = 0;
};

} // namespace tessary

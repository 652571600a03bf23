/*
 * Sends a push token for registration and deletes a binding at a path the caller supplies, passing
 * results and exceptions of the transport on to the awaiter.
 */
#include "Tessary/api/DeviceAPI.h"

namespace tessary {

QCoro::Task<DeviceRegisterResponse> DeviceAPI::registerDevice(QString pushToken, QString token,
                                                              std::optional<QString> previousBinding)
{
    // The fields are filled by position: previous binding first, push token second, then two fixed
    // values.
    DeviceRegisterRequest body{std::move(previousBinding), std::move(pushToken), QStringLiteral("ios"),
                               QStringLiteral("production")};
    auto task = api_.send<DeviceRegisterResponse>(QStringLiteral("/devices/register"), std::move(body), token);
    co_return co_await std::move(task);
}

QCoro::Task<> DeviceAPI::deleteBinding(QString path, QString token)
{
    auto pending = api_.deletePath(std::move(path), std::move(token), false);
    co_await std::move(pending);
}

} // namespace tessary

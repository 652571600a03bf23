#include "StandInBackend/modules/DeviceModule.h"

#include "StandInBackend/modules/AccountModule.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/account/APIDTOs.h"
#include "TessaryCore/json/JsonCodec.h"

namespace tessary::standin {

void DeviceModule::install(StandInServer& server)
{
    server_ = &server;
    server.route("POST", QStringLiteral("/devices/register"), [this](const Request& r) { return registerDevice(r); });
    server.route("DELETE", QStringLiteral("/devices/{id}"), [this](const Request& r) { return unregister(r); });
    server.accounts().onSessionInvalidated([this](const QString& token) {
        bindings_.removeIf([&token](const auto& entry) { return entry.value().sessionToken == token; });
    });
}

const DeviceModule::Binding* DeviceModule::binding(const QUuid& id) const
{
    const auto it = bindings_.constFind(id);
    return it == bindings_.cend() ? nullptr : &*it;
}

Response DeviceModule::registerDevice(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user) {
        return Response::error(401, QStringLiteral("Not authenticated"));
    }
    DeviceRegisterRequest body;
    try {
        body = json::decode<DeviceRegisterRequest>(request.body);
    } catch (const json::DecodeError& e) {
        return Response::error(422, e.describe());
    }
    if (body.apns_token.isEmpty()) {
        return Response::error(422, QStringLiteral("apns_token is required"));
    }
    // A re-registration replaces the binding it names, if it belongs to the same user.
    if (body.previous_binding) {
        bindings_.removeIf([&](const auto& entry) {
            return entry.value().bindingKey == *body.previous_binding && entry.value().user == *user;
        });
    }
    // One binding per device token.
    bindings_.removeIf([&](const auto& entry) { return entry.value().apnsToken == body.apns_token; });

    Binding binding{QUuid::createUuid(),
                    QUuid::createUuid().toString(QUuid::Id128),
                    *user,
                    *request.bearerToken(),
                    body.apns_token,
                    body.platform,
                    body.environment};
    bindings_.insert(binding.id, binding);
    return Response::json(json::encode(DeviceRegisterResponse{binding.id, binding.bindingKey}));
}

Response DeviceModule::unregister(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user) {
        return Response::error(401, QStringLiteral("Not authenticated"));
    }
    const auto id = parseUuid(request.params.value(QStringLiteral("id")));
    const auto it = id ? bindings_.find(*id) : bindings_.end();
    if (it == bindings_.end() || it->user != *user) {
        return Response::error(404, QStringLiteral("Not found"));
    }
    bindings_.erase(it);
    return Response::empty(204);
}

} // namespace tessary::standin

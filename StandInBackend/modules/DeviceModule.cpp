#include "StandInBackend/modules/DeviceModule.h"

#include "StandInBackend/modules/AccountModule.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/account/APIDTOs.h"
#include "TessaryCore/json/JsonCodec.h"

namespace tessary::standin {

void DeviceModule::install(StandInServer& server)
{
    m_server = &server;
    server.route("POST", QStringLiteral("/devices/register"), [this](const Request& r) { return registerDevice(r); });
    server.route("DELETE", QStringLiteral("/devices/{id}"), [this](const Request& r) { return unregister(r); });
    server.accounts().onSessionInvalidated([this](const QString& token) {
        m_bindings.removeIf([&token](const auto& entry) { return entry.value().sessionToken == token; });
    });
}

const DeviceModule::Binding* DeviceModule::binding(const QUuid& id) const
{
    const auto it = m_bindings.constFind(id);
    return it == m_bindings.cend() ? nullptr : &*it;
}

Response DeviceModule::registerDevice(const Request& request)
{
    const auto user = m_server->authenticate(request);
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
        m_bindings.removeIf([&](const auto& entry) {
            return entry.value().bindingKey == *body.previous_binding && entry.value().user == *user;
        });
    }
    // One binding per device token.
    m_bindings.removeIf([&](const auto& entry) { return entry.value().apnsToken == body.apns_token; });

    Binding binding{QUuid::createUuid(),
                    QUuid::createUuid().toString(QUuid::Id128),
                    *user,
                    *request.bearerToken(),
                    body.apns_token,
                    body.platform,
                    body.environment};
    m_bindings.insert(binding.id, binding);
    return Response::json(json::encode(DeviceRegisterResponse{binding.id, binding.bindingKey}));
}

Response DeviceModule::unregister(const Request& request)
{
    const auto user = m_server->authenticate(request);
    if (!user) {
        return Response::error(401, QStringLiteral("Not authenticated"));
    }
    const auto id = parseUuid(request.params.value(QStringLiteral("id")));
    const auto it = id ? m_bindings.find(*id) : m_bindings.end();
    if (it == m_bindings.end() || it->user != *user) {
        return Response::error(404, QStringLiteral("Not found"));
    }
    m_bindings.erase(it);
    return Response::empty(204);
}

} // namespace tessary::standin

/*
 * Keeps push registrations in an in-memory hash and charges each one to its account's room.
 * Registering checks the session and the fields, prices the new binding, works out which held ones
 * it displaces, and changes the hash only after the room check has passed. The price travels with
 * the binding in `bytes`, so both ways out, dropIf() and unregister(), give back exactly what was
 * taken. install() has to run first, since it sets the server pointer that the handlers use.
 */
#include "StandInBackend/modules/DeviceModule.h"

#include "StandInBackend/AccountRoom.h"
#include "StandInBackend/modules/AccountModule.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/account/APIDTOs.h"
#include "TessaryCore/json/JsonCodec.h"

#include <algorithm>

namespace tessary::standin {

void DeviceModule::install(StandInServer& server)
{
    server_ = &server;
    server.route("POST", QStringLiteral("/devices/register"), [this](const Request& r) { return registerDevice(r); });
    server.route("DELETE", QStringLiteral("/devices/{id}"), [this](const Request& r) { return unregister(r); });
    // dropIf() has finished with the predicate when it returns, so the token can be captured by
    // reference.
    server.accounts().onSessionInvalidated(
        [this](const QString& token) { dropIf([&token](const Binding& b) { return b.sessionToken == token; }); });
}

void DeviceModule::dropIf(const std::function<bool(const Binding&)>& drop)
{
    for (auto it = bindings_.begin(); it != bindings_.end();) {
        if (drop(*it)) {
            // The release comes before the erase because it reads the user and the charge from the
            // entry.
            server_->room().release(it->user, it->bytes);
            it = bindings_.erase(it);
        } else {
            ++it;
        }
    }
}

// Null for an unknown id. The pointer leads straight into the hash, so it must not be kept across
// a registration or a drop, which can move or remove the entry.
const DeviceModule::Binding* DeviceModule::binding(const QUuid& id) const
{
    const auto it = bindings_.constFind(id);
    return it == bindings_.cend() ? nullptr : &*it;
}

std::vector<DeviceModule::Binding> DeviceModule::bindingsOf(const QUuid& user) const
{
    std::vector<Binding> out;
    for (const Binding& b : bindings_)
        if (b.user == user)
            out.push_back(b);
    // A QHash iterates in no meaningful order, so age comes from the counter stamped at
    // registration.
    std::sort(out.begin(), out.end(), [](const Binding& a, const Binding& b) { return a.order < b.order; });
    return out;
}

Response DeviceModule::registerDevice(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user) {
        return Response::error(401, QStringLiteral("Not authenticated"));
    }
    if (auto refused = bodyTooLarge(request, smallBodyBytes))
        return *refused;
    DeviceRegisterRequest body;
    try {
        body = json::decode<DeviceRegisterRequest>(request.body);
    } catch (const json::DecodeError& e) {
        return Response::error(422, e.describe());
    }
    if (body.apns_token.isEmpty()) {
        return Response::error(422, QStringLiteral("apns_token is required"));
    }
    if (!fitsBound(body.apns_token, maxTokenCharacters) || !fitsBound(body.platform, maxNameCharacters)
        || !fitsBound(body.environment, maxNameCharacters)
        || (body.previous_binding && !fitsBound(*body.previous_binding, maxTokenCharacters)))
        return Response::error(422, QStringLiteral("The registration is too long."));
    Binding binding{QUuid::createUuid(),
                    QUuid::createUuid().toString(QUuid::Id128),
                    *user,
                    *request.bearerToken(),
                    body.apns_token,
                    body.platform,
                    body.environment,
                    ++made_};
    binding.bytes = AccountRoom::itemBytes + storedBytes(binding.bindingKey) + storedBytes(binding.sessionToken)
                    + storedBytes(binding.apnsToken) + storedBytes(binding.platform) + storedBytes(binding.environment);
    // A re-registration replaces the binding it names, if it belongs to the same user; there is one
    // binding per device token; and the account's oldest makes way for a device past the account's number.
    const auto replaced = [&](const Binding& b) {
        return (body.previous_binding && b.bindingKey == *body.previous_binding && b.user == *user)
               || b.apnsToken == body.apns_token;
    };
    qsizetype freed = 0;
    const Binding* oldest = nullptr;
    int kept = 0;
    for (const Binding& b : std::as_const(bindings_)) {
        // Another account's binding for the same device token is dropped below too, but its room
        // goes back to that account, so it must not count as freed here.
        if (b.user != *user)
            continue;
        if (replaced(b)) {
            freed += b.bytes;
            continue;
        }
        ++kept;
        if (!oldest || b.order < oldest->order)
            oldest = &b;
    }
    // With 20 bindings held and one of them replaced, 19 are kept and nothing is evicted; with
    // none replaced, 20 are kept and the oldest goes. The order is copied out because `oldest`
    // points into the hash that dropIf() is about to change.
    const std::optional<qint64> evicted = kept >= maxBindings ? std::optional(oldest->order) : std::nullopt;
    if (evicted)
        freed += oldest->bytes;
    const QString noRoom = QStringLiteral("There is no room for more devices.");
    // Only the net growth has to fit: a binding of 600 bytes that frees 550 asks for 50. Asking
    // before the drop means that a refusal here leaves the existing bindings in place.
    if (!server_->room().canHold(*user, binding.bytes - freed))
        return Response::error(413, noRoom);
    dropIf([&](const Binding& b) { return replaced(b) || (evicted && b.user == *user && b.order == *evicted); });
    if (auto refused = server_->room().hold(*user, binding.bytes, noRoom))
        return *refused;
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
    // An id that does not parse, an unknown one and another account's all get the same 404, so the
    // answer does not reveal that someone else's binding exists.
    if (it == bindings_.end() || it->user != *user) {
        return Response::error(404, QStringLiteral("Not found"));
    }
    server_->room().release(it->user, it->bytes);
    bindings_.erase(it);
    return Response::empty(204);
}

} // namespace tessary::standin

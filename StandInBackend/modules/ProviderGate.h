#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/ConnectionsModule.h"

#include <QUuid>

#include <optional>

namespace tessary::standin {

// The account behind a work-tool request, or the answer that refuses it: 401 without a known
// session, 409 while the provider is not connected in the connections module.
struct ProviderGate {
    std::optional<QUuid> user;
    std::optional<Response> refusal;

    static ProviderGate check(StandInServer& server, const Request& request, const QString& provider)
    {
        const auto user = server.authenticate(request);
        if (!user)
            return {std::nullopt, Response::unauthenticated(request)};
        const QJsonObject connection = server.module<ConnectionsModule>().connection(*user, provider);
        if (connection.value(QStringLiteral("status")).toString() != u"connected")
            return {user, Response::error(409, QStringLiteral("Reconnect %1 to restore access.").arg(provider))};
        return {user, std::nullopt};
    }
};

} // namespace tessary::standin

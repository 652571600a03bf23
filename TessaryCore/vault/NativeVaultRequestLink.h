#pragma once

#include "TessaryCore/net/AppEnvironment.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace tessary {

// A one-time vault request link from the web application:
// https://<web host>/vault/fill/<request id>#<token>.
struct NativeVaultRequestLink {
    QUuid requestID;
    QString token;
    AppEnvironment environment = AppEnvironment::production;

    bool operator==(const NativeVaultRequestLink& other) const
    {
        return requestID == other.requestID && token == other.token && environment.value() == other.environment.value();
    }

    // Web application hosts of the two deployments.
    static constexpr const char* productionWebHost = "app.tessary.app";
    static constexpr const char* stagingWebHost = "staging-app.tessary.app";

    static std::optional<NativeVaultRequestLink> parse(const QUrl& url);
    // The request's page without its token: https://<web host>/vault/fill/<request id>.
    QUrl safeURL() const;
};

} // namespace tessary

#pragma once

#include "TessaryCore/net/AppEnvironment.h"

#include <QString>

#include <optional>

namespace tessary {

// Hosts of the web application (not of the API) of the two backend services.
// Links on these hosts may open inside the application.
struct AppWebHost {
    static constexpr const char* production = "app.tessary.app";
    static constexpr const char* staging = "staging-app.tessary.app";

    // The web host of a service; the local environment has none.
    static std::optional<QString> of(AppEnvironment environment)
    {
        switch (environment.value()) {
        case AppEnvironment::production: return QString::fromLatin1(production);
        case AppEnvironment::staging: return QString::fromLatin1(staging);
        case AppEnvironment::local: break;
        }
        return std::nullopt;
    }
};

} // namespace tessary

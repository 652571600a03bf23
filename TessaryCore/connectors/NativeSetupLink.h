#pragma once

#include "TessaryCore/net/AppEnvironment.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tessary {

// A connector set-up link of the web application: https://<web host>/setup/<id>.
struct NativeSetupLink {
    QString id;
    AppEnvironment environment = AppEnvironment::production;

    bool operator==(const NativeSetupLink& other) const
    {
        return id == other.id && environment.value() == other.environment.value();
    }

    // Only links on the production or the staging web host, with one path segment after "/setup/".
    static std::optional<NativeSetupLink> parse(const QUrl& url);
};

} // namespace tessary

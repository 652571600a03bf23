#pragma once

#include "TessaryCore/net/AppEnvironment.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tessary {

// A browser reached by a link on the app's own web host.
struct ConversationBrowserDestination {
    QString id; // as written in the link; its letter case is kept

    bool operator==(const ConversationBrowserDestination&) const = default;

    // Accepts only https://<web host of `environment`>/browser/<UUID>, with no
    // port, no user information and no "file" query item; never in the local environment.
    static std::optional<ConversationBrowserDestination> from(const QUrl& url, AppEnvironment environment);
};

} // namespace tessary

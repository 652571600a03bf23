#pragma once

#include "TessaryCore/net/AppEnvironment.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tessary {

// A phone call opened from a web link: the full call link https://<web host>/calls/<id>, or a
// short link on the environment's short-link host that the backend redirects to a full one.
// The local environment has neither host, so no link is recognised there.
struct ConversationCallDestination {
    QString id;

    bool operator==(const ConversationCallDestination&) const = default;

    // Deployment settings: the short-link hosts of the two services.
    static constexpr const char* productionShortLinkHost = "go.tessary.app";
    static constexpr const char* stagingShortLinkHost = "staging-go.tessary.app";

    // The call a full call link names.
    static std::optional<ConversationCallDestination> from(const QUrl& url, AppEnvironment environment);
    // Whether the link is a short call link, to be resolved before it can be opened.
    static bool isShortLink(const QUrl& url, AppEnvironment environment);
    static std::optional<QString> shortLinkHost(AppEnvironment environment);
};

} // namespace tessary

#pragma once

#include "TessaryCore/calls/ConversationCallDestination.h"
#include "TessaryCore/connectors/NativeSetupLink.h"
#include "TessaryCore/conversation/ConversationBrowserDestination.h"
#include "TessaryCore/conversation/ConversationFile.h"
#include "TessaryCore/navigation/NativeConnectorDestination.h"
#include "TessaryCore/vault/NativeVaultRequestLink.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace tessary {

// Parsers of link kinds that other parts of the application own; an empty one recognises nothing.
struct ConversationLinkParsers {
    std::function<std::optional<NativeConnectorDestination>(const QUrl&, AppEnvironment)> customMCPLaunch;
};

// Where a link tapped in the chat goes. The kinds are tried in this order; the first that claims
// the link wins. Links of the production services only: a staging set-up link falls through.
struct ConversationLinkRoute {
    enum class Kind { ignored, setup, vaultRequest, customMCP, vaultNewItem, call, shortCall, browser, file, external };

    Kind kind = Kind::ignored;
    std::optional<NativeSetupLink> setup;
    std::optional<NativeVaultRequestLink> vaultRequest;
    std::optional<NativeConnectorDestination> miniApp;
    bool vaultCard = false;
    std::optional<ConversationCallDestination> call;
    std::optional<ConversationBrowserDestination> browser;
    std::optional<ConversationFile> file;

    // Paths of the conversation's own files, opened inside the application.
    static constexpr const char* filePrefixes[] = {"/api/v1/conversations/uploads/", "/api/v1/conversations/artifacts/",
                                                   "/api/v1/files/"};

    static ConversationLinkRoute of(const QUrl& url, const ConversationLinkParsers& parsers = {});
};

} // namespace tessary

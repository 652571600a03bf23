#pragma once

#include "TessaryCore/navigation/NativeConnectorDestination.h"
#include "TessaryCore/net/AppEnvironment.h"

#include <QUrl>

#include <optional>

namespace tessary {

// A link in a chat message to one of the user's custom MCP servers: the backend's launch link
// (which also starts the server's sign-in) or the server's page in the web application.
namespace CustomMCPLaunchLink {

std::optional<NativeConnectorDestination> parse(const QUrl& url, AppEnvironment environment);

} // namespace CustomMCPLaunchLink

} // namespace tessary

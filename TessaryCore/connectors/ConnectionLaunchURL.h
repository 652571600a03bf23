#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace tessary {

// The sign-in address the backend hands out for a provider: https on the API's own origin, no
// user information, and the launch path of that provider.
namespace ConnectionLaunchURL {

// `launch` is the text as the backend sent it: the scheme is compared as written.
bool isValid(const QString& launch, const QUrl& baseURL, const QString& provider);
bool isValid(const QUrl& launch, const QUrl& baseURL, const QString& provider);

} // namespace ConnectionLaunchURL

// The application's link that ends a sign-in: "tessaryhq://connections?provider=…&status=…".
namespace ConnectionCallback {

// The status ("connected", "canceled" or "failed") when the link is a well-formed callback for
// `provider` (and, for a custom MCP server, for that server); none otherwise.
std::optional<QString> parse(const QUrl& callback, const QString& provider,
                             const std::optional<QUuid>& connectionID = std::nullopt);

// Whether a link is meant for the sign-in at all, before it is checked.
bool isCallbackLink(const QUrl& url);

} // namespace ConnectionCallback

// Catalogue artwork lives in one folder of the backend; nothing else may be fetched as artwork.
namespace ConnectorArtwork {

inline constexpr const char* prefix = "/api/v1/connections/artwork/";

// The absolute address of an artwork path, or none when the path (once decoded) leaves the
// artwork folder, carries a query or fragment, or is no URL reference.
std::optional<QUrl> url(const QString& path, const QUrl& baseURL);

} // namespace ConnectorArtwork

} // namespace tessary

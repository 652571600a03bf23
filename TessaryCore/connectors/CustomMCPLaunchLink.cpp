/*
 * Turns a link into a connector destination, or nullopt as soon as a check on its scheme,
 * authority, host, path or id fails. The host and path that match decide which query item carries
 * the id and whether the destination launches.
 */
#include "TessaryCore/connectors/CustomMCPLaunchLink.h"

#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/net/AppWebHost.h"

#include <QUrlQuery>

namespace tessary {

std::optional<NativeConnectorDestination> CustomMCPLaunchLink::parse(const QUrl& url, AppEnvironment environment)
{
    // QUrl lower-cases the scheme, so the text as written decides.
    if (!url.isValid() || !url.toString(QUrl::FullyEncoded).startsWith(u"https://"))
        return std::nullopt;
    if (!url.userInfo().isEmpty() || url.toString(QUrl::FullyEncoded).section(u'/', 2, 2).contains(u'@')
        || url.hasFragment())
        return std::nullopt;
    if (url.port() != -1 && url.port() != 443)
        return std::nullopt;
    if (!url.hasQuery())
        return std::nullopt;
    const QString path = url.path(QUrl::FullyEncoded);
    const QString apiHost = environment.baseURL().host();
    // Local and production share the production web application.
    const QString webHost =
        QString::fromLatin1(environment == AppEnvironment::staging ? AppWebHost::staging : AppWebHost::production);
    bool launch = false;
    if (!url.host().isEmpty() && url.host() == apiHost && path == u"/api/v1/custom-mcp/launch")
        launch = true;
    else if (!(url.host() == webHost && path == u"/connectors/custom-mcp"))
        return std::nullopt;
    const QStringList values = QUrlQuery(url).allQueryItemValues(
        launch ? QStringLiteral("connection_id") : QStringLiteral("connection"), QUrl::FullyDecoded);
    // A missing or repeated id item is refused, so two differing ids never leave a choice between
    // them.
    if (values.size() != 1)
        return std::nullopt;
    const auto id = parseUuid(values.first());
    if (!id)
        return std::nullopt;
    return NativeConnectorDestination::customMCP(*id, launch);
}

} // namespace tessary

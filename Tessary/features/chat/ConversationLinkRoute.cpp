/*
 * Decides where a clicked link leads by trying one kind of destination after another and keeping
 * the first match. Each branch sets the kind and, where there is one, the parsed destination; the
 * short call link carries the kind alone. A link no check recognises is external.
 */
#include "Tessary/features/chat/ConversationLinkRoute.h"

#include "TessaryCore/base/SafeLink.h"
#include "TessaryCore/vault/VaultDeepLink.h"

namespace tessary {

namespace {

// The environment the checks compare against; a setup link for another one is not taken as setup
// and goes on through the later checks.
constexpr AppEnvironment production = AppEnvironment::production;

std::optional<ConversationFile> conversationFile(const QUrl& url)
{
    const QString path = url.path(QUrl::FullyEncoded);
    for (const char* prefix : ConversationLinkRoute::filePrefixes) {
        if (!path.startsWith(QLatin1String(prefix)))
            continue;
        // Matched on the encoded path but named from the decoded one: a last piece "My%20Plan.pdf"
        // gives the name "My Plan.pdf", while the address stays encoded.
        const QStringList pieces = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
        ConversationFile file;
        file.filename = pieces.isEmpty() ? QString() : pieces.last();
        file.url = url.toString(QUrl::FullyEncoded);
        return file;
    }
    return std::nullopt;
}

} // namespace

ConversationLinkRoute ConversationLinkRoute::of(const QUrl& url, const ConversationLinkParsers& parsers)
{
    ConversationLinkRoute route;
    // Comes before any parsing; a refused link returns the route just as it was constructed, not
    // as external.
    if (!isSafeLink(url))
        return route;
    if (auto setup = NativeSetupLink::parse(url); setup && setup->environment == production) {
        route.kind = Kind::setup;
        route.setup = setup;
    } else if (auto vault = NativeVaultRequestLink::parse(url)) {
        route.kind = Kind::vaultRequest;
        route.vaultRequest = vault;
    } else if (auto mcp = parsers.customMCPLaunch ? parsers.customMCPLaunch(url, production) : std::nullopt) {
        route.kind = Kind::customMCP;
        route.miniApp = mcp;
    } else if (isVaultCardDeepLink(url, production)) {
        route.kind = Kind::vaultNewItem;
        route.vaultCard = vaultDeepLinkRequestsCard(url);
    } else if (auto call = ConversationCallDestination::from(url, production)) {
        route.kind = Kind::call;
        route.call = call;
    } else if (ConversationCallDestination::isShortLink(url, production)) {
        route.kind = Kind::shortCall;
    } else if (auto browser = ConversationBrowserDestination::from(url, production)) {
        route.kind = Kind::browser;
        route.browser = browser;
    } else if (auto file = conversationFile(url)) {
        // Tried after all the app destinations, so a path that also fits one of them is not opened
        // as a file.
        route.kind = Kind::file;
        route.file = file;
    } else {
        route.kind = Kind::external;
    }
    return route;
}

} // namespace tessary

/*
 * Recognises links to the vault's "new item" page by comparing every part of the URL that matters.
 * isVaultCardDeepLink is the full check and also accepts a link without the card template;
 * vaultDeepLinkRequestsCard looks at the query alone, so it means something only for a URL the
 * first has accepted.
 */
#include "TessaryCore/vault/VaultDeepLink.h"

#include "TessaryCore/net/AppWebHost.h"

#include <QUrlQuery>

namespace tessary {

namespace {

// The path as a file system reads it: percent-decoded, without one trailing slash.
QString linkPath(const QUrl& url)
{
    QString path = url.path(QUrl::FullyDecoded);
    // "/settings/vault/" matches, while "/settings/vault//" keeps one slash and does not; the root
    // "/" stays whole.
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

bool isVaultCardDeepLink(const QUrl& url, AppEnvironment environment)
{
    const QString host =
        *AppWebHost::of(environment == AppEnvironment::staging ? AppEnvironment::staging : AppEnvironment::production);
    if (!url.isValid() || url.scheme() != u"https" || url.host() != host || !url.userName().isEmpty()
        || !url.password().isEmpty() || (url.port() != -1 && url.port() != 443)
        || linkPath(url) != u"/settings/vault") {
        return false;
    }
    using Item = QPair<QString, QString>;
    const QList<Item> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const Item view{QStringLiteral("view"), QStringLiteral("new")};
    const Item card{QStringLiteral("template"), QStringLiteral("card")};
    if (items.size() == 1)
        return items[0] == view;
    // The two items may come in either order. Counting them refuses extras and repeats:
    // "view=new&view=new" has two items but no card.
    return items.size() == 2 && items.contains(view) && items.contains(card);
}

bool vaultDeepLinkRequestsCard(const QUrl& url)
{
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    return items.contains({QStringLiteral("template"), QStringLiteral("card")});
}

} // namespace tessary

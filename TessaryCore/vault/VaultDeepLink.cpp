#include "TessaryCore/vault/VaultDeepLink.h"

#include "TessaryCore/net/AppWebHost.h"

#include <QUrlQuery>

namespace tessary {

bool isVaultCardDeepLink(const QUrl& url, AppEnvironment environment)
{
    const QString host =
        *AppWebHost::of(environment == AppEnvironment::staging ? AppEnvironment::staging : AppEnvironment::production);
    if (!url.isValid() || url.scheme() != u"https" || url.host() != host || !url.userName().isEmpty()
        || !url.password().isEmpty() || (url.port() != -1 && url.port() != 443)
        || url.path(QUrl::FullyDecoded) != u"/settings/vault") {
        return false;
    }
    using Item = QPair<QString, QString>;
    const QList<Item> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const Item view{QStringLiteral("view"), QStringLiteral("new")};
    const Item card{QStringLiteral("template"), QStringLiteral("card")};
    if (items.size() == 1)
        return items[0] == view;
    return items.size() == 2 && items.contains(view) && items.contains(card);
}

bool vaultDeepLinkRequestsCard(const QUrl& url)
{
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    return items.contains({QStringLiteral("template"), QStringLiteral("card")});
}

} // namespace tessary

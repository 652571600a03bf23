#pragma once

#include "TessaryCore/net/AppEnvironment.h"

#include <QUrl>

namespace tessary {

// The web application's "add to vault" page, https://<web host>/settings/vault?view=new, optionally
// with template=card; the staging web host for staging, the production one otherwise.
bool isVaultCardDeepLink(const QUrl& url, AppEnvironment environment);
// Whether such a link asks for the card template.
bool vaultDeepLinkRequestsCard(const QUrl& url);

} // namespace tessary

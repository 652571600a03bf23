#include "Tessary/ui/miniapp/MiniAppLinkRule.h"

#include "TessaryCore/base/SafeLink.h"

namespace tessary::MiniAppLinkRule {

namespace {

bool carriesCredentials(const QUrl& url)
{
    // userInfo() drops an empty "user@" part, the authority keeps it.
    return !url.userName().isEmpty() || !url.password().isEmpty() || url.authority(QUrl::FullyEncoded).contains(u'@');
}

} // namespace

bool allowsLink(const QUrl& url)
{
    if (url.isValid() && url.scheme().toLower() == QLatin1StringView("mailto"))
        return !carriesCredentials(url);
    return isSafeLink(url);
}

bool allowsImage(const QUrl& url) { return isSafeLink(url); }

} // namespace tessary::MiniAppLinkRule

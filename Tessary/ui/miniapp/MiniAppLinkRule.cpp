/*
 * Sends links and pictures to two separate address checks and adds no condition of its own.
 */
#include "Tessary/ui/miniapp/MiniAppLinkRule.h"

#include "TessaryCore/base/SafeLink.h"

namespace tessary::MiniAppLinkRule {

bool allowsLink(const QUrl& url)
{
    return isOpenableLink(url);
}

bool allowsImage(const QUrl& url)
{
    return isSafeLink(url);
}

} // namespace tessary::MiniAppLinkRule

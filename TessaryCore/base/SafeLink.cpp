#include "TessaryCore/base/SafeLink.h"

namespace tessary {

bool isSafeLink(const QUrl& url)
{
    if (url.isEmpty() || !url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1StringView("https") && scheme != QLatin1StringView("http"))
        return false;
    if (url.host().isEmpty())
        return false;
    // userInfo() drops an empty "user@" part, the authority keeps it.
    return url.userName().isEmpty() && url.password().isEmpty()
        && !url.authority(QUrl::FullyEncoded).contains(u'@');
}

} // namespace tessary

#include "TessaryCore/base/SafeLink.h"

namespace tessary {

namespace {

bool carriesCredentials(const QUrl& url)
{
    // userInfo() drops an empty "user@" part, the authority keeps it.
    return !url.userName().isEmpty() || !url.password().isEmpty() || url.authority(QUrl::FullyEncoded).contains(u'@');
}

// The opener is handed the written-out link: a tolerant parse can hold one (a host of "::%1]:8TP:") that
// reads back as another link, or as none.
bool readsBackAsItself(const QUrl& url)
{
    const QUrl back(url.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    return back.isValid() && back == url;
}

} // namespace

bool isSafeLink(const QUrl& url)
{
    if (url.isEmpty() || !url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1StringView("https") && scheme != QLatin1StringView("http"))
        return false;
    if (url.host().isEmpty())
        return false;
    return !carriesCredentials(url) && readsBackAsItself(url);
}

bool isOpenableLink(const QUrl& url)
{
    if (url.isValid() && url.scheme().toLower() == QLatin1StringView("mailto"))
        return !carriesCredentials(url) && readsBackAsItself(url);
    return isSafeLink(url);
}

} // namespace tessary

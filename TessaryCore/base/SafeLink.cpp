#include "TessaryCore/base/SafeLink.h"

namespace tessary {

namespace {

bool carriesCredentials(const QUrl& url)
{
    // userInfo() drops an empty "user@" part, the authority keeps it.
    return !url.userName().isEmpty() || !url.password().isEmpty() || url.authority(QUrl::FullyEncoded).contains(u'@');
}

// The opener is handed the written-out link and reads it back, strictly or not: a tolerant parse can
// hold one (a host of "::%1]:8TP:", a zone id with a blank) that reads back as another link, or as none.
// Read back either way, it must be this link again and write out as the same text, so that every later
// reading is this link too.
bool readsBackAsItself(const QUrl& url)
{
    const QString written = url.toString(QUrl::FullyEncoded);
    for (const QUrl::ParsingMode mode : {QUrl::StrictMode, QUrl::TolerantMode}) {
        const QUrl back(written, mode);
        if (!back.isValid() || back != url || back.toString(QUrl::FullyEncoded) != written)
            return false;
    }
    return true;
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

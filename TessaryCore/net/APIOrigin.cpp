/*
 * Decides which URLs may carry the session token by comparing them with one base URL. isBase
 * builds on admits, which builds on sameOrigin, so a rule tightened lower down also holds above.
 */
#include "TessaryCore/net/APIOrigin.h"

#include "TessaryCore/net/AppEnvironment.h"

#include <QHostAddress>

namespace tessary {

APIOrigin APIOrigin::application()
{
    const bool local = !qEnvironmentVariableIsEmpty(AppEnvironment::localBaseURLVariable);
    return APIOrigin(AppEnvironment(local ? AppEnvironment::local : AppEnvironment::production).baseURL(), local);
}

// port() is -1 when the URL names none, so an explicit :443 does not match a base written without
// a port.
bool APIOrigin::sameOrigin(const QUrl& url, const QUrl& base)
{
    // QUrl lower-cases scheme and host; compare the encoded texts as they stand.
    return url.scheme() == base.scheme() && url.host(QUrl::FullyEncoded) == base.host(QUrl::FullyEncoded)
           && url.port() == base.port() && url.userName().isEmpty() && url.password().isEmpty()
           && !url.authority().contains(u'@');
}

bool APIOrigin::admits(const QUrl& url) const
{
    // A default-constructed origin has an empty base, so no URL with a host matches it.
    if (!url.isValid() || url.host().isEmpty() || !sameOrigin(url, base_))
        return false;
    if (url.scheme() == u"https")
        return true;
    const QString host = url.host();
    return local_ && url.scheme() == u"http" && (QHostAddress(host).isLoopback() || host == u"localhost");
}

bool APIOrigin::isBase(const QUrl& base) const
{
    const QString path = base.path(QUrl::FullyEncoded);
    return admits(base) && (path.isEmpty() || path == u"/") && !base.hasQuery() && !base.hasFragment();
}

} // namespace tessary

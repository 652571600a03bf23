#include "TessaryCore/connectors/NativeSetupLink.h"

#include "TessaryCore/net/AppWebHost.h"

namespace tessary {

std::optional<NativeSetupLink> NativeSetupLink::parse(const QUrl& url)
{
    if (!url.isValid() || url.scheme() != u"https" || !url.userName().isEmpty() || !url.password().isEmpty())
        return std::nullopt;
    std::optional<AppEnvironment> environment;
    for (const AppEnvironment candidate : {AppEnvironment::production, AppEnvironment::staging}) {
        if (url.host() == AppWebHost::of(candidate))
            environment = candidate;
    }
    if (!environment)
        return std::nullopt;
    const QStringList pieces = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    if (pieces.size() != 2 || pieces[0] != u"setup")
        return std::nullopt;
    return NativeSetupLink{pieces[1], *environment};
}

} // namespace tessary

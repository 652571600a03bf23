#include "TessaryCore/base/HTTPSLink.h"

namespace tessary {

std::optional<QUrl> parsedHTTPS(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty())
        return std::nullopt;
    // An "@" left in the authority is a user part QUrl could not take apart.
    if (!url.userName().isEmpty() || !url.password().isEmpty() || url.authority(QUrl::FullyEncoded).contains(u'@'))
        return std::nullopt;
    return url;
}

} // namespace tessary

/*
 * Recognises keyboard links by refusing every deviation in turn, then reading the path as the
 * kind.
 */
#include "TessaryCore/dictation/QuilletLink.h"

namespace tessary {

std::optional<QuilletLink> QuilletLink::parse(const QUrl& url)
{
    if (!url.isValid() || url.scheme().compare(u"tessaryhq", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (url.host().compare(u"quillet", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (!url.userInfo().isEmpty() || url.port() != -1 || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // "/dictate/" loses one trailing slash and then its leading one, giving "dictate". The
    // startsWith test also guarantees the character that sliced(1) skips.
    QString path = url.path(QUrl::FullyDecoded);
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (!path.startsWith(u'/'))
        return std::nullopt;
    return fromRawValue(QStringView(path).sliced(1));
}

} // namespace tessary

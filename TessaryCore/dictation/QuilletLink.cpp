#include "TessaryCore/dictation/QuilletLink.h"

namespace tessary {

std::optional<QuilletLink> QuilletLink::fromRawValue(QStringView raw)
{
    if (const auto value = json::enumFromString<Value>(raw))
        return QuilletLink(*value);
    return std::nullopt;
}

QString QuilletLink::rawValue() const
{
    return QString::fromLatin1(json::enumToString(value_));
}

std::optional<QuilletLink> QuilletLink::parse(const QUrl& url)
{
    if (!url.isValid() || url.scheme().compare(u"tessaryhq", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (url.host().compare(u"quillet", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (!url.userInfo().isEmpty() || url.port() != -1 || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    QString path = url.path(QUrl::FullyDecoded);
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (!path.startsWith(u'/'))
        return std::nullopt;
    return fromRawValue(QStringView(path).sliced(1));
}

} // namespace tessary

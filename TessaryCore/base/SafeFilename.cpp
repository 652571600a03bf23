#include "TessaryCore/base/SafeFilename.h"

namespace tessary {

QString safeFilename(const QString& name)
{
    const QString fallback = QStringLiteral("Attachment");
    if (name.contains(QChar(u'\0')))
        return fallback;
    // Trailing slashes belong to no component ("a/b/" names "b"); a name of slashes alone is "/".
    qsizetype end = name.size();
    while (end > 1 && name.at(end - 1) == u'/')
        --end;
    const QString trimmed = name.left(end);
    if (trimmed == u"/")
        return fallback;
    const QString last = trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
    if (last.isEmpty() || last == u"." || last == u"..")
        return fallback;
    return last;
}

} // namespace tessary

/*
 * Trims and slices a view, copying text only for the name returned.
 */
#include "TessaryCore/base/SafeFileName.h"

namespace tessary {

QString safeFileName(QStringView name, const QString& fallback)
{
    while (name.endsWith(u'/'))
        name.chop(1);
    // "a/b//" is "a/b" by now: the slash is at 1, leaving "b".
    const qsizetype slash = name.lastIndexOf(u'/');
    const QStringView last = slash < 0 ? name : name.mid(slash + 1);
    if (last.isEmpty() || last == u"." || last == u".." || last.contains(QChar(u'\0')))
        return fallback;
    return last.toString();
}

} // namespace tessary

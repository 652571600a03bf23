#include "TessaryCore/base/SafeFileName.h"

namespace tessary {

QString safeFileName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\')
        || name.contains(QChar(0)))
        return QStringLiteral("download");
    return name;
}

} // namespace tessary

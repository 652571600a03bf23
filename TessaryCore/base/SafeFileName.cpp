#include "TessaryCore/base/SafeFileName.h"

namespace tessary {

QString safeFileName(const QString& serverName)
{
    if (serverName.isEmpty() || serverName == u"." || serverName == u".." || serverName.contains(u'/')
        || serverName.contains(u'\\') || serverName.contains(QChar(u'\0')))
        return QStringLiteral("download");
    return serverName;
}

} // namespace tessary

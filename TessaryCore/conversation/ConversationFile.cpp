#include "TessaryCore/conversation/ConversationFile.h"

namespace tessary {

bool ConversationFile::isImage() const
{
    if (contentType && contentType->startsWith(u"image/"))
        return true;
    const QStringView name = QStringView(filename).mid(filename.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QString extension = name.mid(dot + 1).toString().toLower();
    for (const char16_t* known : {u"avif", u"gif", u"jpg", u"jpeg", u"png", u"webp"})
        if (extension == known)
            return true;
    return false;
}

} // namespace tessary

/*
 * Treats a file as an image when either its content type or its file name says so.
 */
#include "TessaryCore/conversation/ConversationFile.h"

#include "TessaryCore/conversation/ConversationLibraryItem.h"

namespace tessary {

bool ConversationFile::isImage() const
{
    if (contentType && contentType->startsWith(u"image/"))
        return true;
    return ConversationLibraryItem::isImageFilename(filename);
}

} // namespace tessary

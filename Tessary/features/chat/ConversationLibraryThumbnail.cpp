/*
 * Chooses a preview by file name and builds it from the file's bytes: a decoded picture, a PDF's
 * first page or a text snippet. It holds no state; the kind from kindOf() steers both preview()
 * and the size to decode at. The geometry works on the picture's own size, which preview() reports
 * beside the scaled image.
 */
#include "Tessary/features/chat/ConversationLibraryThumbnail.h"

#include "Tessary/platform/media/DecodingService.h"

#include <QObject>

namespace tessary {

ConversationLibraryThumbnail::Kind ConversationLibraryThumbnail::kindOf(const QString& filename)
{
    if (ConversationLibraryItem::isImageFilename(filename))
        return Kind::image;
    if (ConversationLibraryItem::isPDFFilename(filename))
        return Kind::pdf;
    if (ConversationLibraryItem::isTextFilename(filename))
        return Kind::text;
    return Kind::other;
}

// Page index 0, always at the fixed page size; the fit given to preview() plays no part here.
QImage ConversationLibraryThumbnail::pdfThumbnail(const QByteArray& bytes)
{
    return DecodingService::renderPdfNow(bytes, 0, pdfPageSize.toSize()).image;
}

ConversationLibraryThumbnail::Preview ConversationLibraryThumbnail::preview(Kind kind, const QByteArray& bytes,
                                                                            QSize fit)
{
    Preview p;
    switch (kind) {
    case Kind::image: {
        const Picture picture = DecodingService::decodeNow(bytes, PicturePurpose::thumbnail, fit);
        p.image = picture.image;
        if (!picture.image.isNull()) {
            // The header's size is before orientation; the decode is upright.
            const bool turned = picture.sourceSize.isValid() && picture.image.width() != picture.image.height()
                                && (picture.image.width() > picture.image.height())
                                       != (picture.sourceSize.width() > picture.sourceSize.height());
            // For example, a header of 4000 × 3000 with a decode of 300 × 400 means the picture
            // was turned, so 3000 × 4000 is reported. A square decode has no direction to compare
            // and keeps the header's size.
            p.pictureSize = !picture.sourceSize.isValid() ? picture.image.size()
                            : turned                      ? picture.sourceSize.transposed()
                                                          : picture.sourceSize;
        }
        break;
    }
    case Kind::pdf: p.image = pdfThumbnail(bytes); break;
    case Kind::text: p.snippet = ConversationLibraryItem::textSnippet(bytes); break;
    case Kind::other: break;
    }
    return p;
}

// A natural image tile decodes within 400 × 400 pixels, any other within 112 × 96.
QSize ConversationLibraryThumbnail::decodedSize(bool naturalRatio, Kind kind)
{
    // Twice the points, for screens of double density.
    return natural(naturalRatio, kind) ? QSize(naturalWidth, naturalWidth) * 2 : fixedSize.toSize() * 2;
}

// 1200 × 800 gives 1.5. An empty or invalid size gives the stand-by ratio, which also keeps the
// division away from a zero height.
double ConversationLibraryThumbnail::aspectRatio(QSize pictureSize)
{
    if (pictureSize.isEmpty())
        return naturalImageRatio;
    return double(pictureSize.width()) / pictureSize.height();
}

QString ConversationLibraryThumbnail::pageText(const QString& snippet)
{
    return snippet.isEmpty() ? QObject::tr("This file is empty.") : snippet;
}

} // namespace tessary

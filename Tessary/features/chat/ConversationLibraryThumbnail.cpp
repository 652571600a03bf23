#include "Tessary/features/chat/ConversationLibraryThumbnail.h"

#include "Tessary/features/chat/ConversationImageDecoder.h"

#include <QBuffer>
#include <QObject>
#include <QPdfDocument>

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

QImage ConversationLibraryThumbnail::pdfThumbnail(const QByteArray& bytes)
{
    if (!bytes.startsWith("%PDF-"))
        return {};
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return {};
    const QSizeF page = document.pagePointSize(0);
    if (page.isEmpty())
        return {};
    const QSize size = page.scaled(pdfPageSize, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    return document.render(0, size);
}

ConversationLibraryThumbnail::Preview ConversationLibraryThumbnail::preview(Kind kind, const QByteArray& bytes)
{
    Preview p;
    switch (kind) {
    case Kind::image: p.image = ConversationImageDecoder::decode(bytes); break;
    case Kind::pdf: p.image = pdfThumbnail(bytes); break;
    case Kind::text: p.snippet = ConversationLibraryItem::textSnippet(bytes); break;
    case Kind::other: break;
    }
    return p;
}

double ConversationLibraryThumbnail::aspectRatio(const QImage& image)
{
    if (image.isNull())
        return naturalImageRatio;
    return double(image.width()) / std::max(1, image.height());
}

QString ConversationLibraryThumbnail::pageText(const QString& snippet)
{
    return snippet.isEmpty() ? QObject::tr("This file is empty.") : snippet;
}

} // namespace tessary

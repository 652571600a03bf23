/*
 * Fetches the preview bytes of one library file and turns them into a small image or a text
 * snippet. load() cancels the load before it, clears and announces the empty state, awaits the
 * download, and announces again once the bytes are decoded. A failed download leaves both results
 * empty, so the symbol of the file's kind remains to be shown. The two decoders are static and
 * give no value for bytes they cannot read.
 */
#include "Tessary/features/files/NativeFileThumbnailModel.h"

#include "TessaryCore/conversation/ConversationLibraryItem.h"

#include <QBuffer>
#include <QImageReader>
#include <QPdfDocument>
#include <QPointer>

namespace tessary {

NativeFileThumbnailModel::NativeFileThumbnailModel(NativeRetainedFile file, FilesClient& client, TokenSource token,
                                                   QObject* parent)
    : QObject(parent), file_(std::move(file)), client_(client), token_(std::move(token))
{
}

NativeFileThumbnailModel::~NativeFileThumbnailModel()
{
    cancel_.cancel();
}

QString NativeFileThumbnailModel::symbol() const
{
    const QString kind = file_.kind();
    if (kind == u"image")
        return QStringLiteral("photo");
    if (kind == u"pdf")
        return QStringLiteral("doc.richtext");
    return QStringLiteral("doc.text");
}

QString NativeFileThumbnailModel::key() const
{
    return token_().value_or(QString()) + u':' + file_.session_id.value_or(QString()) + u':' + file_.id;
}

void NativeFileThumbnailModel::cancel()
{
    cancel_.cancel();
    cancel_ = CancellationToken();
}

QCoro::Task<> NativeFileThumbnailModel::load()
{
    cancel();
    image_.reset();
    text_.reset();
    emit changed();
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    const QString kind = file_.thumbnailKind();
    if (kind == u"file")
        co_return;
    QPointer<NativeFileThumbnailModel> self(this);
    // A copy, since a newer load replaces cancel_ while this one waits.
    const CancellationToken cancel = cancel_;
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await client_.fileThumbnail(file_, *token, cancel);
    } catch (const std::exception&) {
        // Any failure leaves the kind's symbol.
    }
    // self comes first: the object may be gone after the wait, and token_ is one of its members.
    if (!self || !bytes || cancel.isCancelled() || token_() != token)
        co_return;
    if (kind == u"text")
        text_ = ConversationLibraryItem::textSnippet(*bytes);
    else if (kind == u"pdf")
        image_ = pdfThumbnail(*bytes);
    else
        image_ = thumbnailImage(*bytes);
    emit changed();
}

std::optional<QImage> NativeFileThumbnailModel::thumbnailImage(const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The limit is in megabytes; a picture that needs more memory fails to read and gives no
    // value.
    reader.setAllocationLimit(64);
    const QSize size = reader.size();
    // A picture of 4000 by 3000 is read at 160 by 120; one of 4000 by 10 would get height 0, which
    // expandedTo() raises to 1.
    if (size.isValid() && std::max(size.width(), size.height()) > maximumPixels)
        reader.setScaledSize(size.scaled(maximumPixels, maximumPixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    if (std::max(image.width(), image.height()) > maximumPixels)
        image = image.scaled(maximumPixels, maximumPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::optional<QImage> NativeFileThumbnailModel::pdfThumbnail(const QByteArray& bytes)
{
    if (!bytes.startsWith("%PDF-"))
        return std::nullopt;
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Declared after the buffer, so it is destroyed before the device it reads from.
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return std::nullopt;
    const QSizeF page = document.pagePointSize(0);
    if (page.isEmpty())
        return std::nullopt;
    // A page of 612 by 792 points fits as 111 by 144 and is rendered at 222 by 288 pixels.
    const QSize fitted = page.scaled(QSizeF(112, 144), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    const QImage image = document.render(0, fitted * 2);
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace tessary

#include "Tessary/features/files/FileThumbnailStore.h"

#include "Tessary/platform/media/DecodingService.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/conversation/ConversationLibraryItem.h"

#include <qcoro/qcorofuture.h>

namespace tessary {

FileThumbnailStore::FileThumbnailStore(NativeRetainedFile file, FilesClient& client, TokenSource token, QObject* parent)
    : QObject(parent), file_(std::move(file)), client_(client), token_(std::move(token))
{
}

FileThumbnailStore::~FileThumbnailStore()
{
    cancel_.cancel();
}

QString FileThumbnailStore::symbol() const
{
    const QString kind = file_.kind();
    if (kind == u"image")
        return QStringLiteral("photo");
    if (kind == u"pdf")
        return QStringLiteral("doc.richtext");
    return QStringLiteral("doc.text");
}

QString FileThumbnailStore::key() const
{
    return token_().value_or(QString()) + u':' + file_.session_id.value_or(QString()) + u':' + file_.id;
}

void FileThumbnailStore::cancel()
{
    cancel_.cancel();
    cancel_ = CancellationToken();
}

void FileThumbnailStore::drawn()
{
    if (drawn_)
        return;
    drawn_ = true;
    loadedKey_ = key();
    load();
}

void FileThumbnailStore::keyMayHaveMoved()
{
    if (drawn_ && key() != loadedKey_) {
        loadedKey_ = key();
        load();
    }
}

void FileThumbnailStore::hidden()
{
    cancel();
    drawn_ = false;
}

QCoro::Task<> FileThumbnailStore::load()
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
    const CancellationToken cancel = cancel_;
    auto guard = GenerationGuard(this, {}).account(token_).cancelledBy(cancel);
    auto request = client_.fileThumbnail(file_, *token, cancel);
    auto bytes = co_await guardedAwait(guard, std::move(request));
    // Any failure leaves the kind's symbol.
    if (!bytes || bytes.failed())
        co_return;
    if (kind == u"text") {
        text_ = ConversationLibraryItem::textSnippet(*bytes);
        emit changed();
        co_return;
    }
    auto decoding = DecodingService::shared().run(
        [pdf = kind == u"pdf", bytes = *bytes] { return pdf ? pdfThumbnail(bytes) : thumbnailImage(bytes); }, this);
    std::optional<QImage> image = co_await std::move(decoding);
    if (!guard.isCurrent())
        co_return;
    image_ = std::move(image);
    emit changed();
}

std::optional<QImage> FileThumbnailStore::thumbnailImage(const QByteArray& bytes)
{
    Picture picture = DecodingService::decodeNow(bytes, PicturePurpose::thumbnail, QSize(maximumPixels, maximumPixels));
    if (!picture.ok())
        return std::nullopt;
    return std::move(picture.image);
}

std::optional<QImage> FileThumbnailStore::pdfThumbnail(const QByteArray& bytes)
{
    // Twice the 112 by 144 points, for screens of double density.
    QImage page = DecodingService::renderPdfNow(bytes, 0, QSize(224, 288)).image;
    if (page.isNull())
        return std::nullopt;
    return page;
}

} // namespace tessary

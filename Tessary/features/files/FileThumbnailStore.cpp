/*
 * Loads the preview of one library file while its card is on screen and holds the result as an
 * image or a text snippet. drawn() starts the first load and keyMayHaveMoved() repeats it under a
 * new key. load() clears the old result, announces the change, then picks a path by the file's
 * thumbnail kind: text is cut to a snippet, a PDF or picture is decoded to an image. Loads share
 * one cancellation token, and hidden() replaces it, so a later draw begins again.
 */
#include "Tessary/features/files/FileThumbnailStore.h"

#include "Tessary/platform/media/DecodeOnceLoaded.h"
#include "TessaryCore/conversation/ConversationLibraryItem.h"

#include <QPointer>

namespace tessary {

FileThumbnailStore::FileThumbnailStore(NativeRetainedFile file, FilesClient& client, TokenSource token, QObject* parent)
    : ChangeNotifier(parent), file_(std::move(file)), client_(client), token_(std::move(token))
{
    read_.account(token_);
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
    // An absent token or session leaves its part empty: token "t" and id "7" without a session
    // give "t::7".
    return token_().value_or(QString()) + u':' + file_.session_id.value_or(QString()) + u':' + file_.id;
}

void FileThumbnailStore::cancel()
{
    cancel_.cancel();
    // The next load is handed cancel_, so it needs a token that has not fired.
    cancel_ = CancellationToken();
}

void FileThumbnailStore::drawn()
{
    if (drawn_)
        return;
    drawn_ = true;
    // Noted before loading, so keyMayHaveMoved() compares with the key this load was started for.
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
    auto download = client_.fileThumbnail(file_, *token, cancel_);
    // Any failure leaves the kind's symbol.
    auto quiet = [](const std::exception_ptr&) { return std::optional<QString>(); };
    if (kind == u"text") {
        // The start of a text is read as it comes, bounded to what the card shows.
        auto show = [this](QByteArray& bytes) { text_ = ConversationLibraryItem::textSnippet(bytes); };
        auto reading = read_.run(std::move(download), cancel_, std::move(show), std::move(quiet));
        co_await std::move(reading);
        co_return;
    }
    // Captures the PDF flag alone and calls static functions, so decoding touches no member of the
    // store.
    auto decode = [pdf = kind == u"pdf"](const QByteArray& bytes) {
        return pdf ? pdfThumbnail(bytes) : thumbnailImage(bytes);
    };
    auto fetching = decodeOnceLoaded(std::move(download), this, std::move(decode));
    auto show = [this](std::optional<QImage>& image) { image_ = std::move(image); };
    auto reading = read_.run(std::move(fetching), cancel_, std::move(show), std::move(quiet));
    co_await std::move(reading);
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

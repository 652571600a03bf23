/*
 * Turns files, picked photos, camera shots and drops into prepared attachments on the
 * ComposerState. Disk reads go to worker threads through readFile(), pictures then pass through
 * ConversationImagePreparer, and attach() appends the results. The coroutines can outlive this
 * object, so they hold a QPointer to it and check that after waiting, before touching members.
 * preparing_ and error_ are shared by the three ways in, and each real change of either emits
 * changed(). Imports are also bound to a session token, so files chosen under one account do not
 * land in another.
 */
#include "Tessary/features/chat/composer/ComposerAttachments.h"

#include "Tessary/platform/media/ConversationImagePreparer.h"
#include "TessaryCore/conversation/ConversationComposerRules.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tessary {

namespace {

using Kind = ConversationImagePreparationError::Kind;

// One chosen file as read from disk: an attachment as it is, picture bytes still to prepare, or
// the message of why it cannot join.
struct ReadFile {
    // For a successful read one of `file` and `picture` is set and `error` is empty; for a refusal
    // both are absent and `error` holds the text. importFiles() relies on this when it
    // dereferences `picture` without a check.
    std::optional<ConversationPreparedImage> file;
    std::optional<QByteArray> picture;
    QString error;
};

QString message(Kind kind)
{
    return ConversationImagePreparationError(kind).message();
}

// Runs on a worker thread, so it uses just its argument and local values and reports failure
// through the result rather than by throwing.
ReadFile readFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return {std::nullopt, std::nullopt, QString::fromUtf8(ConversationAttachable::unsupportedMessage)};
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return {std::nullopt, std::nullopt,
                QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because there is no such file.")
                    .arg(info.fileName())};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    if (!ConversationAttachable::isAttachable(type))
        return {std::nullopt, std::nullopt, QString::fromUtf8(ConversationAttachable::unsupportedMessage)};
    const bool picture = ConversationAttachable::isImage(type);
    // A document too large is refused before it is read.
    if (!picture && info.size() > ConversationComposerLimits::attachmentBytes)
        return {std::nullopt, std::nullopt, message(Kind::couldNotMeetSizeLimit)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, std::nullopt,
                QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened.").arg(info.fileName())};
    // Pictures may be large; documents are read only up to one byte past the limit.
    const QByteArray bytes = picture ? file.readAll() : file.read(ConversationComposerLimits::attachmentBytes + 1);
    if (picture)
        return {std::nullopt, bytes, QString()};
    // The earlier check used the size reported before opening. A file that has grown since then
    // yields the limit plus one byte here and is refused as well.
    if (bytes.size() > ConversationComposerLimits::attachmentBytes)
        return {std::nullopt, std::nullopt, message(Kind::couldNotMeetSizeLimit)};
    const QString mimeType = ConversationAttachable::fileMimeType(type);
    // Documents other than PDF must be valid UTF-8. The stateless decoder also treats a sequence
    // cut off at the very end as an error instead of waiting for more bytes.
    if (mimeType != u"application/pdf") {
        // decode() is lazy: the text must be made for the decoder to see an error.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        if (decoder.hasError())
            return {std::nullopt, std::nullopt, message(Kind::unreadableImage)};
    }
    return {ConversationPreparedImage{QUuid::createUuid(), bytes, mimeType, info.fileName(), 0, 0}, std::nullopt,
            QString()};
}

} // namespace

ComposerAttachments::ComposerAttachments(ComposerState* state, TokenSource token, QObject* parent)
    : QObject(parent), state_(state), token_(std::move(token))
{
}

// Listeners hear of real changes only; setting the same value again emits nothing.
void ComposerAttachments::setPreparing(bool preparing)
{
    if (preparing_ == preparing)
        return;
    preparing_ = preparing;
    emit changed();
}

void ComposerAttachments::setError(std::optional<QString> error)
{
    if (error_ == error)
        return;
    error_ = std::move(error);
    emit changed();
}

void ComposerAttachments::clearError()
{
    setError(std::nullopt);
}

void ComposerAttachments::removeImage(const QUuid& id)
{
    if (!state_)
        return;
    std::vector<ConversationPreparedImage> kept = state_->attachments();
    // An unknown id removes nothing, and the unchanged list is written back.
    std::erase_if(kept, [&id](const ConversationPreparedImage& image) { return image.id == id; });
    state_->setAttachments(std::move(kept));
}

QCoro::Task<> ComposerAttachments::importFiles(Selection selection, std::optional<QString> token)
{
    // A second import is refused with a message, and the one under way carries on.
    if (preparing_) {
        setError(QString::fromUtf8(ConversationAttachable::busyMessage));
        co_return;
    }
    // The token is fixed at the start and compared again after the reads. If files were dropped
    // under token A and the session is now B, the import ends here without touching the error or
    // the busy state.
    const std::optional<QString> expected = token ? token : token_();
    if (expected != token_())
        co_return;
    QPointer<ComposerAttachments> self(this);
    setPreparing(true);
    setError(std::nullopt);
    // Common ending of the import. It holds the guarded pointer rather than `this`, and it sets
    // the error before clearing the busy state, so a listener told that preparing has ended
    // already sees the error.
    const auto finish = [self](std::optional<QString> error) {
        if (!self)
            return;
        if (error)
            self->setError(std::move(error));
        self->setPreparing(false);
    };

    if (const QString* failure = std::get_if<QString>(&selection)) {
        finish(*failure);
        co_return;
    }
    const QList<QUrl> urls = std::get<QList<QUrl>>(selection);
    const auto count = [self] { return self && self->state_ ? qsizetype(self->state_->attachments().size()) : 0; };
    // Refuses a selection that cannot fit before reading any of it: with 2 attached and 3 chosen,
    // 5 is compared with the limit.
    if (!urls.isEmpty() && count() + urls.size() > ConversationComposerLimits::attachments) {
        finish(message(Kind::tooManyImages));
        co_return;
    }
    // Results gather here and reach the composer after the last file succeeds, so one bad file
    // leaves the attachments as they were.
    std::vector<ConversationPreparedImage> added;
    for (const QUrl& url : urls) {
        const ReadFile read = co_await QtConcurrent::run(readFile, url);
        // This object may have been destroyed during the wait; no member may be used before this
        // check.
        if (!self)
            co_return;
        if (!read.error.isEmpty()) {
            finish(read.error);
            co_return;
        }
        if (read.file) {
            added.push_back(*read.file);
            continue;
        }
        try {
            // One source goes in, so the single result is taken from the front.
            std::vector<QByteArray> sources{*read.picture};
            auto preparing = ConversationImagePreparer::prepare(std::move(sources));
            auto prepared = co_await std::move(preparing);
            added.push_back(prepared.front());
        } catch (const ConversationImagePreparationError& error) {
            finish(error.message());
            co_return;
        }
        if (!self)
            co_return;
    }
    if (expected != token_()) {
        // The account changed meanwhile: nothing of this import joins.
        finish(std::nullopt);
        co_return;
    }
    // Counted again because the composer's attachments may have changed while the files were being
    // read.
    if (count() + qsizetype(added.size()) > ConversationComposerLimits::attachments) {
        finish(message(Kind::tooManyImages));
        co_return;
    }
    attach(added);
    finish(std::nullopt);
}

QCoro::Task<> ComposerAttachments::addPickedPhotos(QList<QUrl> photos)
{
    if (photos.isEmpty() || !state_)
        co_return;
    QPointer<ComposerAttachments> self(this);
    setPreparing(true);
    setError(std::nullopt);
    // Photos beyond the free places are left out without an error: with room for 2 and 5 picked,
    // the first 2 are taken. The lower bound of 0 keeps the count valid for first().
    const qsizetype room =
        std::max<qsizetype>(0, ConversationComposerLimits::attachments - qsizetype(state_->attachments().size()));
    std::optional<QString> failure;
    for (const QUrl& photo : photos.first(std::min(room, photos.size()))) {
        try {
            const ConversationPreparedImage prepared =
                co_await ConversationImagePreparer::prepareFile(photo.toLocalFile());
            if (!self || !self->state_)
                co_return;
            // Unlike importFiles(), this attaches photo by photo, so those done before a failure
            // stay.
            attach({prepared});
        } catch (const ConversationImagePreparationError& error) {
            failure = error.message();
        }
        // The failure path arrives here without having checked the guard, so it is tested before
        // setError() below.
        if (!self)
            co_return;
        if (failure)
            break;
    }
    if (failure)
        setError(failure);
    setPreparing(false);
}

void ComposerAttachments::attach(const std::vector<ConversationPreparedImage>& images)
{
    if (!state_)
        return;
    // The list is copied, extended and set back whole, which keeps the existing order and puts the
    // new images last.
    std::vector<ConversationPreparedImage> all = state_->attachments();
    all.insert(all.end(), images.begin(), images.end());
    state_->setAttachments(std::move(all));
}

QCoro::Task<> ComposerAttachments::addCapturedPhoto(std::optional<QByteArray> photo)
{
    if (!photo || !state_)
        co_return;
    // A full composer is refused before any image work starts.
    if (qsizetype(state_->attachments().size()) > ConversationComposerLimits::attachments - 1) {
        setError(message(Kind::tooManyImages));
        co_return;
    }
    QPointer<ComposerAttachments> self(this);
    setPreparing(true);
    setError(std::nullopt);
    std::optional<QString> failure;
    try {
        std::vector<QByteArray> sources{*photo};
        auto preparing = ConversationImagePreparer::prepare(std::move(sources));
        auto prepared = co_await std::move(preparing);
        if (self)
            attach({prepared.front()});
    } catch (const ConversationImagePreparationError& error) {
        failure = error.message();
    }
    if (!self)
        co_return;
    if (failure)
        setError(failure);
    setPreparing(false);
}

QCoro::Task<> ComposerAttachments::takeDroppedFiles()
{
    if (!state_ || state_->droppedFiles().isEmpty())
        co_return;
    // Both are copied before the wait, so the import works on the drop as it stood when this
    // began.
    const QList<QUrl> files = state_->droppedFiles();
    const std::optional<QString> token = state_->droppedFilesToken();
    QPointer<ComposerAttachments> self(this);
    // A drop without a token, or from another session, is discarded without a message.
    if (token && token == token_()) {
        auto import = importFiles(files, token);
        co_await std::move(import);
    }
    // The list is emptied even when the import failed, so the same drop is not tried again. A call
    // with an empty list returns at the first check.
    if (self && state_)
        state_->setDroppedFiles({}, std::nullopt);
}

} // namespace tessary

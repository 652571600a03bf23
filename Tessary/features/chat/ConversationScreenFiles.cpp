/*
 * Brings dropped files into the composer and opens files of the conversation. A drop on the chat
 * is checked, copied by loadDrop() and checked again before it is staged, while a companion drop
 * arrives with its folder and is staged directly. The staged folder lives until the composer hands
 * back an empty list through setDroppedFiles(). Opening a file downloads it under a request id,
 * and a request that was cancelled, replaced or begun under another account leaves no result on
 * the page.
 */
#include "Tessary/features/chat/ConversationScreen.h"

#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/SafeFileName.h"

#include <QDir>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

namespace tessary {

namespace {

// Prepared images and dropped files count together against this limit.
constexpr int maxAttachments = 4;

QString tooManyImages()
{
    return QObject::tr("You can attach up to four images.");
}

} // namespace

// ---- files dropped onto the chat ----

bool ConversationScreen::receiveDrop(const QList<ConversationDropItem>& items)
{
    // The hover ends with the drop, whether or not the files are taken.
    isFileDropTarget_ = false;
    const ConversationScreenStore& store = *ports_.store;
    // One drop at a time: files still staged or still being copied turn a new drop away, as do a
    // preview, a call, a busy dictation and a send under way.
    if (!store.canEdit() || store.isSending() || store.isCancelling() || isDictationBusy() || !isOnScreen_
        || launchpadOpen_ || isVoiceBusy() || previewPath_ || !droppedFiles_.isEmpty() || isLoadingFileDrop_
        || items.isEmpty()) {
        set();
        return false;
    }
    // With three images prepared one place is left, so a drop of two is refused whole rather than
    // cut to one. The cast keeps the subtraction signed; an unsigned result would wrap to a huge
    // number if the images ever outnumbered the limit.
    if (items.size() > maxAttachments - qsizetype(preparedImages_.size())) {
        fileError_ = tooManyImages();
        set();
        return false;
    }
    // Set before the copy is scheduled, so a second drop in between is refused.
    isLoadingFileDrop_ = true;
    // The copy runs as a task of its own from the next turn of the loop, so the drop is always
    // loading when this answers, and the guards are read again once the copy is done.
    QTimer::singleShot(0, this, [this, items, guard = ports_.appState->token(), sessionID = store.sessionID()] {
        loadDrop(items, guard, sessionID);
    });
    set();
    return true;
}

bool ConversationScreen::dropStillWanted(const std::optional<QString>& guard,
                                         const std::optional<QString>& sessionID) const
{
    // Repeats the guards of receiveDrop() for the time after the copy, adding account and session.
    // isLoadingFileDrop_ is left out because it is still true for this very drop.
    const ConversationScreenStore& store = *ports_.store;
    return sameAccount(ports_.appState->token(), guard) && store.sessionID() == sessionID && store.canEdit()
           && !store.isSending() && !store.isCancelling() && isOnScreen_ && !launchpadOpen_ && !isVoiceBusy()
           && !previewPath_ && !isDictationBusy();
}

QCoro::Task<> ConversationScreen::loadDrop(QList<ConversationDropItem> items, std::optional<QString> guard,
                                           std::optional<QString> sessionID)
{
    QPointer<ConversationScreen> self(this);
    std::optional<ConversationFileDrop::Batch> batch;
    try {
        batch = co_await ConversationFileDrop::load(std::move(items));
    } catch (const ConversationFileDropError&) {
        batch.reset();
    }
    // With the page gone nobody else holds the batch, so its copied files are removed here.
    if (!self) {
        if (batch)
            batch->remove();
        co_return;
    }
    if (!batch) {
        // The error shows only to the account that made the drop.
        if (sameAccount(ports_.appState->token(), guard))
            fileError_ = tr("That file couldn’t be added. Try Attach File instead.");
    } else if (dropStillWanted(guard, sessionID)) {
        // The batch is kept beside its URLs because its folder must outlast the composer's reading
        // of the files; the token records whose files they are.
        stagedDrop_ = batch;
        droppedFilesToken_ = guard;
        droppedFiles_ = batch->urls;
    } else {
        // Everything may have changed while the files were copied; a batch for another
        // account, session or state of the chat goes without a word.
        batch->remove();
    }
    // Reached on success, failure and an unwanted batch alike; left true, it would make
    // receiveDrop() refuse further drops.
    isLoadingFileDrop_ = false;
    set();
}

void ConversationScreen::setDroppedFiles(QList<QUrl> files)
{
    droppedFiles_ = std::move(files);
    // Only an empty list releases the folder; a list that still has files keeps the batch and its
    // token.
    if (droppedFiles_.isEmpty()) {
        if (stagedDrop_)
            stagedDrop_->remove();
        stagedDrop_.reset();
        droppedFilesToken_.reset();
    }
    set();
}

bool ConversationScreen::canTakeCompanionDrop() const
{
    // False without a companion, which is what lets takeCompanionDrop() use the pointer after this
    // check.
    return ports_.companion && isActive() && scenePhase_ == ScenePhase::active && isOnScreen_ && !launchpadOpen_
           && !isVoiceBusy() && ports_.store->canEdit() && !isDictationBusy() && droppedFiles_.isEmpty();
}

void ConversationScreen::takeCompanionDrop()
{
    // Checked before the drop is asked for, so it is not taken from the companion while the chat
    // has no use for it.
    if (!canTakeCompanionDrop())
        return;
    const auto drop = ports_.companion->takePendingDrop(ports_.appState->token(), chatID_);
    if (!drop)
        return;
    QList<QUrl> files;
    QStringList links;
    // Local files become attachments; other URLs are added to the draft as text.
    for (const QUrl& url : drop->urls) {
        if (url.isLocalFile())
            files << url;
        else
            links << url.toString(QUrl::FullyEncoded);
    }
    if (!links.isEmpty()) {
        const QString draft = ports_.dictation->draft();
        // Links go one to a line below the existing draft: the draft "See" with two links becomes
        // three lines. An empty draft gets no leading line break.
        ports_.dictation->setDraft(draft + (draft.isEmpty() ? QString() : QStringLiteral("\n")) + links.join(u'\n'));
        ports_.dictation->unblock();
    }
    // Built even when the drop held only links, so the folder that came with it is removed below.
    const ConversationFileDrop::Batch batch{files, drop->directory};
    // With two images prepared, three files exceed the two places left: none is attached and the
    // folder is removed, while links from the same drop stay in the draft.
    if (!files.isEmpty() && files.size() <= maxAttachments - qsizetype(preparedImages_.size())) {
        stagedDrop_ = batch;
        droppedFilesToken_ = ports_.appState->token();
        droppedFiles_ = files;
    } else {
        if (!files.isEmpty())
            fileError_ = tooManyImages();
        batch.remove();
    }
    composerIsFocused_ = true;
    set();
}

// ---- opening a file of the conversation ----

void ConversationScreen::openFile(const ConversationFile& file, ConversationFileAction action)
{
    const auto token = ports_.appState->token();
    if (!token)
        return;
    // Strict parsing makes a malformed address invalid, where QUrl's default mode would try to
    // repair it.
    const QUrl url(file.url, QUrl::StrictMode);
    if (!url.isValid() || file.url.isEmpty())
        return;
    // The same file is already on its way; that request keeps its own action.
    if (fileOpening_.url == file.url)
        return;
    const QUuid requestID = QUuid::createUuid();
    fileOpening_ = ConversationFileOpening{file.url, requestID};
    // One file opens at a time, and the newest request wins.
    cancelFileTask();
    fileError_.reset();
    fileActionNotice_.reset();
    CancellationToken cancel;
    fileTask_ = cancel;
    runFileOpening(url, *token, requestID, action, file, cancel);
    set();
}

void ConversationScreen::cancelFileTask()
{
    if (fileTask_) {
        // Marks the request as withdrawn without stopping its coroutine, which runs on and finds
        // at its own check that it is no longer current.
        fileTask_->cancel();
        fileTask_.reset();
    }
}

QCoro::Task<> ConversationScreen::runFileOpening(QUrl url, QString token, QUuid requestID,
                                                 ConversationFileAction action, ConversationFile file,
                                                 CancellationToken cancel)
{
    QPointer<ConversationScreen> self(this);
    bool failed = false;
    QByteArray bytes;
    try {
        // The throw lands in the handler below, so a missing download function is reported like a
        // failed download.
        if (!network_.downloadFile)
            throw std::runtime_error("no download");
        auto downloading = network_.downloadFile(url, token, requestID);
        bytes = co_await std::move(downloading);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    QImage copied;
    // Decoding comes before the check for a current request because it waits too; a check made
    // earlier could be out of date by the time the image is ready.
    if (!failed && action == ConversationFileAction::copyImage) {
        auto decoding = DecodingService::shared().decode(bytes, PicturePurpose::preview, {}, Qt::KeepAspectRatio, this);
        const Picture picture = co_await std::move(decoding);
        if (!self)
            co_return;
        copied = picture.image;
    }
    // Only a request that is still current, under the account it began with, changes the screen.
    const bool current =
        !cancel.isCancelled() && sameAccount(ports_.appState->token(), token) && fileOpening_.isCurrent(requestID);
    if (!failed && current) {
        if (action == ConversationFileAction::copyImage) {
            // Bytes that do not decode to an image count as a failure and get the same error as a
            // failed download.
            if (copied.isNull()) {
                failed = true;
            } else {
                if (effects_.copyImage)
                    effects_.copyImage(copied);
                fileActionNotice_ = tr("Image copied.");
            }
        } else if (const auto path = writeCopy(file.filename, bytes)) {
            if (action == ConversationFileAction::preview) {
                previewPath_ = path;
                updateConversationVisibility();
            } else {
                // A fresh id sets each sheet apart, even for the same file and action.
                fileActionSheet_ = ConversationFileActionPresentation{QUuid::createUuid(), *path, action};
            }
        } else {
            failed = true;
        }
    }
    // A failure of a replaced or cancelled request stays silent, so it cannot put an error over
    // the newer one.
    if (failed && current)
        fileError_ = tr("Unable to open this file. Try again.");
    // fileTask_ may by now hold a newer request's token, so it is dropped only when finish()
    // answers for this request id.
    if (fileOpening_.finish(requestID))
        fileTask_.reset();
    set();
}

std::optional<QString> ConversationScreen::writeCopy(const QString& filename, const QByteArray& bytes) const
{
    // Each request gets a folder of its own, so two files of one name never meet.
    const QString folder =
        QDir(previewDirectory_).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // The shared folder is made first, since the request's own folder lies inside it.
    if (!PrivateFiles::makeFolder(previewDirectory_) || !PrivateFiles::makeFolder(folder))
        return std::nullopt;
    // The name comes with the conversation's file, so it goes through safeFileName() before it
    // becomes part of a path.
    const QString path = QDir(folder).filePath(safeFileName(filename));
    if (!PrivateFiles::write(path, bytes))
        return std::nullopt;
    return path;
}

} // namespace tessary

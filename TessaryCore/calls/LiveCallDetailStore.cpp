/*
 * Keeps one saved voice conversation loaded for its screen and stages the files shared in it.
 * Changes of id, token, phase or visibility, and retry(), end in updateTask(), which hands
 * loadKey() to task_ and starts runTask() when the key has moved; that repeats load() until the
 * conversation has ended. Opening a file is a separate path with its own token, fileCancel_:
 * runOpen() downloads through untilCancelled(), writes through stage() and records the path for
 * one of two sheets.
 */
#include "TessaryCore/calls/LiveCallDetailStore.h"

#include "TessaryCore/base/CancellationError.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/SafeFileName.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/calls/CancellableSleep.h"
#include "TessaryCore/calls/PhoneCallStatus.h"
#include "TessaryCore/conversation/ConversationLibraryItem.h"
#include "TessaryCore/conversation/store/CancellableWake.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <stdexcept>

namespace tessary {

LiveCallDetailStore::LiveCallDetailStore(QString id, std::shared_ptr<CallHistoryClient> client, Clock& clock,
                                         const QString& stagingRoot, QObject* parent)
    : ChangeNotifier(parent), id_(std::move(id)), client_(std::move(client)), clock_(clock),
      directory_(QDir(stagingRoot.isEmpty() ? QDir::tempPath() : stagingRoot)
                     .filePath(QStringLiteral("saved-live-") + uuidLower(QUuid::createUuid())))
{
    read_.account([this] { return token_; }).onFailure(QString::fromLatin1(loadFailure));
}

LiveCallDetailStore::~LiveCallDetailStore()
{
    fileCancel_.cancel();
    // Whatever showed a staged file goes with the screen.
    removeStagedFiles();
}

// ---- inputs ----

void LiveCallDetailStore::clearForNewSubject()
{
    // Emits nothing itself: the setters change id_ or token_ first and emit changed() afterwards,
    // so listeners see the new subject with its emptied state.
    fileCancel_.cancel();
    detail_.reset();
    results_ = ConversationLiveResults(false);
    previewPath_.reset();
    unsupportedPath_.reset();
    removeStagedFiles();
}

void LiveCallDetailStore::setID(QString id)
{
    if (id_ == id)
        return;
    id_ = std::move(id);
    clearForNewSubject();
    emit changed();
    updateTask();
}

void LiveCallDetailStore::setToken(std::optional<QString> token)
{
    if (token_ == token)
        return;
    token_ = std::move(token);
    clearForNewSubject();
    emit changed();
    updateTask();
}

void LiveCallDetailStore::setScenePhase(ScenePhase phase)
{
    if (phase_ == phase)
        return;
    phase_ = phase;
    updateTask();
}

void LiveCallDetailStore::setShown(bool shown)
{
    if (shown_ == shown)
        return;
    shown_ = shown;
    if (!shown) {
        fileCancel_.cancel();
        if (!previewPath_ && !unsupportedPath())
            removeStagedFiles();
    }
    updateTask();
}

void LiveCallDetailStore::retry()
{
    // A retry changes nothing else in the key, so without this count task_ would see no move.
    // While the screen is hidden, no load starts.
    ++revision_;
    emit changed();
    updateTask();
}

// ---- the screen's task ----

QString LiveCallDetailStore::loadKey() const
{
    // With no token, id c7 and revision 2, the key is "|c7|2|" followed by the phase name. As the
    // phase is part of it, leaving the active phase and coming back moves the key twice and so
    // loads again.
    return token_.value_or(QString()) + u'|' + id_ + u'|' + QString::number(revision_) + u'|' + scenePhaseName(phase_);
}

void LiveCallDetailStore::updateTask()
{
    if (!shown_) {
        task_.stop();
        return;
    }
    if (task_.moveTo(loadKey()))
        runTask(task_.token());
}

QCoro::Task<> LiveCallDetailStore::runTask(CancellationToken cancel)
{
    if (phase_ != ScenePhase::active)
        co_return;
    // A conversation still in progress is fetched again until it has ended.
    for (;;) {
        auto loading = load(cancel);
        // The guard's answer is tested before detail_, since members may be read only while the
        // store exists. A first load that fails leaves no detail_ and ends the run; a failed
        // refresh keeps the old one, so polling goes on.
        if (!co_await guardedAwait(this, std::move(loading), cancel) || !detail_ || detail_->ended_at)
            co_return;
        auto waiting = sleepUnlessCancelled(clock_, refreshInterval, cancel);
        auto waited = co_await guardedAwait(this, std::move(waiting), cancel);
        if (!waited || !*waited)
            co_return;
    }
}

QCoro::Task<> LiveCallDetailStore::load(CancellationToken cancel)
{
    if (!token_)
        co_return;
    // Another conversation never stays on screen; the same one stays while it reloads.
    if (detail_ && detail_->id != id_) {
        detail_.reset();
        results_ = ConversationLiveResults(false);
    }
    auto request = client_->voiceDetail(id_, *token_);
    auto apply = [this](NativeVoiceDetail& loaded) {
        // Starts from an empty set so items of the previous refresh don't pile up. Collecting must
        // precede the move below, which takes the list out of loaded.
        results_ = ConversationLiveResults(false);
        results_.collect(loaded.shared_items.value_or(std::vector<ConversationVoiceSharedItem>{}));
        detail_ = std::move(loaded);
    };
    co_await read_.run(std::move(request), std::move(cancel), std::move(apply));
}

// ---- shared files ----

void LiveCallDetailStore::open(const ConversationFile& file)
{
    fileCancel_.cancel();
    fileCancel_ = CancellationToken();
    runOpen(file, fileCancel_);
}

QString LiveCallDetailStore::stagedName(const QString& filename)
{
    QString name = safeFileName(filename, QStringLiteral("Attachment"));
    if (ConversationLibraryItem::isTextFilename(name) && QFileInfo(name).suffix().toLower() != u"txt")
        name += QStringLiteral(".txt");
    return name;
}

std::optional<QString> LiveCallDetailStore::stage(const QString& filename, const QByteArray& bytes) const
{
    const QString safe = safeFileName(filename, QStringLiteral("Attachment"));
    if (ConversationLibraryItem::isTextFilename(safe)) {
        // Text of exactly 1,048,576 bytes still passes; files of other kinds have no limit here.
        if (bytes.size() > maxTextBytes)
            return std::nullopt;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Decoded only to test the bytes, which are written unchanged below. Stateless makes a
        // character cut off at the end an error, and converting to QString is what runs the
        // decoder, so hasError() must come after it.
        const QString text = decoder.decode(bytes);
        if (decoder.hasError())
            return std::nullopt;
    }
    const QString folder = QDir(directory_).filePath(uuidLower(QUuid::createUuid()));
    if (!PrivateFiles::makeFolder(directory_) || !PrivateFiles::makeFolder(folder))
        return std::nullopt;
    const QString path = QDir(folder).filePath(stagedName(filename));
    if (!PrivateFiles::write(path, bytes))
        return std::nullopt;
    return path;
}

QCoro::Task<QByteArray> LiveCallDetailStore::untilCancelled(QCoro::Task<QByteArray> download, CancellationToken cancel)
{
    struct Fetch {
        std::optional<QByteArray> bytes;
        std::exception_ptr failure;
    };
    // Shared with the download's coroutine, which may finish after a cancelled wait has ended and
    // still needs somewhere to write.
    const auto fetched = std::make_shared<Fetch>();
    const CancellableWake wake;
    const quint64 hook = cancel.onCancel([wake] { wake.fire(); });
    // Everything is passed as a parameter, which the coroutine frame keeps; captures would die
    // with this temporary lambda while the coroutine is still suspended.
    [](QCoro::Task<QByteArray> task, std::shared_ptr<Fetch> fetched, CancellableWake wake) -> QCoro::Task<> {
        try {
            fetched->bytes = co_await std::move(task);
        } catch (...) {
            fetched->failure = std::current_exception();
        }
        wake.fire();
    }(std::move(download), fetched, wake);
    co_await CancellableWake(wake);
    cancel.removeCallback(hook);
    // Waking with neither bytes nor a failure means that cancellation came first.
    if (!fetched->bytes && !fetched->failure)
        throw CancellationError();
    if (fetched->failure)
        std::rethrow_exception(fetched->failure);
    co_return std::move(*fetched->bytes);
}

QCoro::Task<> LiveCallDetailStore::runOpen(ConversationFile file, CancellationToken cancel)
{
    if (!token_ || opening_)
        co_return;
    assign(opening_, true);
    // The download is raced against cancellation, so a cancelled opening ends at once; a late
    // answer is dropped. The answer belongs to the account it began for.
    auto download = untilCancelled(client_->sharedFile(file, *token_), cancel);
    auto apply = [this, &file](QByteArray& bytes) {
        const std::optional<QString> staged = stage(file.filename, bytes);
        if (!staged)
            throw std::runtime_error("the shared file could not be staged");
        if (previewable_ && previewable_(*staged))
            previewPath_ = staged;
        else if (presentable())
            unsupportedPath_ = staged;
    };
    auto fail = [](const std::exception_ptr&) { return std::optional(QString::fromLatin1(openFailure)); };
    auto opening = read_.act(std::move(download), std::move(cancel), std::move(apply), std::move(fail));
    // No token is given here: a cancelled opening must still come back to clear opening_, or later
    // calls would stop at the check above. If the store is gone, no member may be touched.
    auto opened = co_await guardedAwait(this, std::move(opening));
    if (!opened.ownerAlive())
        co_return;
    opening_ = false;
    emit changed();
}

void LiveCallDetailStore::closePreview()
{
    // Without this check, closing an absent preview would delete the folder under a file still
    // offered in the save sheet.
    if (!previewPath_)
        return;
    previewPath_.reset();
    removeStagedFiles();
    emit changed();
}

void LiveCallDetailStore::closeUnsupported()
{
    unsupportedPath_.reset();
    removeStagedFiles();
    emit changed();
}

void LiveCallDetailStore::removeStagedFiles()
{
    PrivateFiles::removeFolder(directory_);
}

bool LiveCallDetailStore::defaultPreviewable(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return ConversationLibraryItem::isTextFilename(name) || ConversationLibraryItem::isImageFilename(name);
}

// ---- derived ----

QString LiveCallDetailStore::durationText() const
{
    if (!detail_ || !detail_->ended_at)
        return QStringLiteral("In progress");
    const std::optional<QDateTime> start = parseInternetDateTime(detail_->started_at);
    const std::optional<QDateTime> end = parseInternetDateTime(*detail_->ended_at);
    if (!start || !end)
        return QStringLiteral("Duration unavailable");
    // A span of 90,500 ms is passed on as 90.5 seconds.
    return PhoneCallStatus::time(double(start->msecsTo(*end)) / 1000.0);
}

std::optional<MiniAppLoadVisit::Outcome> LiveCallDetailStore::outcome() const
{
    using Outcome = MiniAppLoadVisit::Outcome;
    // An error beside a kept conversation, as after a failed refresh, counts as partial. With
    // neither, the load is still undecided and there is no outcome.
    if (detail_)
        return error() ? Outcome::partial : Outcome::ready;
    return error() ? std::optional(Outcome::error) : std::nullopt;
}

} // namespace tessary

/*
 * Holds the state behind one file's detail screen: it downloads the file into a local copy for
 * preview, retries or deletes it through the client, and hands it over for a question. The two
 * longer jobs are coroutines that set a busy flag, emit changed, await the client and then report
 * through the callbacks. The session token and the clean-up counter decide whether a late result
 * still counts. cleanUp ends work under way and removes the copies.
 */
#include "Tessary/features/files/FileDetailStore.h"

#include "Tessary/features/files/FilesLog.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/PreviewCopies.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/SafeFileName.h"
#include "TessaryCore/base/UuidText.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tessary {

namespace {

// A plain function rather than a capturing lambda: GCC 12 destroys a lambda temporary of a co_await twice.
bool writePreview(QString directory, QString path, QByteArray data)
{
    // The folder is the screen's own; only the user may enter it. One found in its place that is
    // not ours and private is never written into.
    return PrivateFiles::makeFolder(directory) && PrivateFiles::write(path, data);
}

} // namespace

// A random folder name for each store keeps two screens of the same file from sharing copies or
// removing each other's.
FileDetailStore::FileDetailStore(NativeRetainedFile file, FilesClient& client, TokenSource token, QObject* parent)
    : ChangeNotifier(parent), file_(std::move(file)), client_(client), token_(std::move(token)),
      directory_(PreviewCopies::shared().pathFor(uuidUpper(QUuid::createUuid())))
{
    changes_.account(token_);
}

FileDetailStore::~FileDetailStore()
{
    QDir(directory_).removeRecursively();
}

std::optional<QString> FileDetailStore::notice() const
{
    switch (file_.state()) {
    case NativeRetainedFile::State::saving: return QStringLiteral("This file has not finished saving.");
    case NativeRetainedFile::State::deleting: return QStringLiteral("Access is blocked until deletion finishes.");
    case NativeRetainedFile::State::ready: break;
    }
    return std::nullopt;
}

// Any state but saving gives the deletion title, ready included, so the title means something only
// while notice has a value.
QString FileDetailStore::retryTitle() const
{
    return file_.state() == NativeRetainedFile::State::saving ? QStringLiteral("Retry save")
                                                              : QStringLiteral("Retry deletion");
}

QCoro::Task<> FileDetailStore::openPreview()
{
    if (opening_)
        co_return;
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    opening_ = true;
    error_.reset();
    emit changed();
    // Not the account: an answer for another one ends the opening without a word.
    const GenerationGuard guard(this, {&cleanUps_});
    // A clean-up has already reset opening_, and a newer preview may have set it again, so a stale
    // opening must change nothing.
    const auto fail = [&] {
        if (!guard.isCurrent())
            return;
        if (token_() == token)
            error_ = QString::fromUtf8(openFailure);
        opening_ = false;
        emit changed();
    };

    auto download = client_.accountFileData(file_, *token);
    auto bytes = co_await guardedAwait(guard, std::move(download));
    if (!bytes || bytes.failed()) {
        if (bytes.failed())
            qCInfo(lcFiles).noquote() << "[Files] download failed:" << failureText(bytes.failure());
        fail();
        co_return;
    }
    // Checked before writing, so bytes fetched under one token are not put on disk after it has
    // changed.
    if (token_() != token) {
        opening_ = false;
        emit changed();
        co_return;
    }
    // The worker thread gets its own copies and never reads the store, which may be destroyed
    // while the file is written.
    const QString directory = directory_;
    const QString path = QDir(directory).filePath(safeFileName(file_.filename));
    auto writing = QtConcurrent::run(&writePreview, directory, path, *bytes);
    const bool written = co_await writing;
    if (!written || !guard.isCurrent()) {
        fail();
        co_return;
    }
    previewPath_ = path;
    opening_ = false;
    emit changed();
    // Called last, with the state already settled, since the callback may close the screen.
    if (onPreview)
        onPreview(path);
}

QCoro::Task<> FileDetailStore::mutate(bool remove)
{
    const std::optional<QString> token = token_();
    if (!token || mutating_)
        co_return;
    mutating_ = true;
    error_.reset();
    emit changed();
    auto change = client_.mutateFile(file_.id, *token, remove);
    auto fail = [this, remove](const std::exception_ptr& failure) {
        qCInfo(lcFiles).noquote() << "[Files] change failed:" << failureText(failure);
        // A failed deletion keeps the screen and says so, like a failed retry.
        error_ = QString::fromUtf8(remove ? deleteFailure : retryFailure);
        return std::optional<QString>();
    };
    auto changing = changes_.act(
        std::move(change), {}, [](FileMutationResult&) {}, std::move(fail));
    // The await may outlast the store, so no member is touched until ownerAlive has been checked.
    auto done = co_await guardedAwait(this, std::move(changing));
    if (!done.ownerAlive())
        co_return;
    if (*done == StoreRead::Outcome::applied) {
        // The list is told first, because dismissing can destroy this store and onChanged with it.
        if (onChanged)
            onChanged();
        if (onDismiss)
            onDismiss();
        // Dismissing may have closed the screen and this with it.
        if (!done.ownerAlive())
            co_return;
    }
    mutating_ = false;
    emit changed();
}

void FileDetailStore::ask()
{
    QuibbHandoff handoff;
    handoff.id = QUuid::createUuid();
    handoff.question = QString();
    handoff.title = QStringLiteral("File: ") + file_.filename;
    handoff.file = file_.reference();
    handoff.behavior = QuibbHandoff::Behavior::attachToDraft;
    if (onAsk)
        onAsk(handoff);
}

void FileDetailStore::closePreview()
{
    // Only the path is forgotten; the copy stays on disk until cleanUp or the destructor.
    previewPath_.reset();
    emit changed();
}

void FileDetailStore::cleanUp()
{
    // Moving the counter makes a running openPreview stale. Its fail then returns early, so
    // opening_ has to be cleared here.
    cleanUps_.advance();
    changes_.reset();
    previewPath_.reset();
    opening_ = false;
    QDir(directory_).removeRecursively();
    emit changed();
}

} // namespace tessary

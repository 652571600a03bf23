/*
 * Reads one Drive file's details, then its text preview, and turns both into what a page shows.
 * loadDetails passes the file it has just received to loadPreview, while retryPreview starts from
 * the file already held. Both loads share loading_ and emit changed as their state moves. An
 * ownerAlive check follows each guarded await, because the store may be destroyed while a request
 * is pending. Failures keep loaded data unless they show that access to it has gone.
 */
#include "TessaryCore/google/DriveFileReaderStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/google/NativeGoogleFileRead.h"
#include "TessaryCore/google/NativeGoogleFilesInput.h"
#include "TessaryCore/net/APIError.h"

#include <QRegularExpression>

namespace tessary {

using DriveModel = DriveFileReaderStore;

DriveModel::DriveFileReaderStore(GoogleFilesClient& client, QString id, QString token, QObject* parent)
    : ChangeNotifier(parent), client_(client), id_(std::move(id)), token_(std::move(token))
{
}

QCoro::Task<> DriveModel::loadDetails(CancellationToken cancel)
{
    if (loading_)
        co_return;
    loading_ = true;
    error_.reset();
    emit changed();
    auto request = checkedGoogleCall<NativeGoogleFile>(NativeGoogleFilesInput::validID(id_),
                                                       [this] { return client_.driveFile(id_, token_); });
    auto file = co_await guardedAwait(this, std::move(request), cancel);
    if (!file.ownerAlive())
        co_return;
    if (file && !file.failed()) {
        file_ = *file;
        // loadPreview returns early for a file that cannot be previewed, so a preview left from an
        // earlier load has to be dropped here.
        if (!file->canPreview())
            preview_.reset();
        // Announced before the preview is requested, so the details can show while it is still on
        // its way.
        emit changed();
        auto previewing = loadPreview(*file, cancel);
        const auto previewed = co_await guardedAwait(this, std::move(previewing));
        if (!previewed.ownerAlive())
            co_return;
    } else if (file.failed()) {
        // This clearing must come before the message is chosen: the text promising visible details
        // is right only while file_ still holds something.
        if (NativeGoogleFilesInput::accessLost(file.failure())) {
            file_.reset();
            preview_.reset();
        }
        error_ = file_ ? QStringLiteral("Couldn’t refresh this file. Loaded details remain visible.")
                       : QStringLiteral("Couldn’t open this file. Check access and try again.");
    }
    loading_ = false;
    emit changed();
}

// Takes the file by value, so the coroutine keeps its own copy across the await even if file_ is
// replaced or reset meanwhile.
QCoro::Task<> DriveModel::loadPreview(NativeGoogleFile file, CancellationToken cancel)
{
    if (!file.canPreview())
        co_return;
    loading_ = true;
    previewError_ = false;
    emit changed();
    auto request = checkedGoogleCall<NativeDrivePreview>(NativeGoogleFilesInput::validID(id_),
                                                         [this] { return client_.drivePreview(id_, token_); });
    auto preview = co_await guardedAwait(this, std::move(request), std::move(cancel));
    if (!preview.ownerAlive())
        co_return;
    if (preview && !preview.failed()) {
        preview_ = std::move(*preview);
    } else if (preview.failed()) {
        const std::exception_ptr failure = preview.failure();
        try {
            std::rethrow_exception(failure);
        } catch (const APIError& error) {
            // A 403 drops the preview alone and leaves the details; lost access, tested below,
            // drops both. After other failures the old preview stays, with previewError_ set
            // beside it.
            if (error.kind() == APIError::Kind::httpError && error.statusCode() == 403)
                preview_.reset();
        } catch (...) {
        }
        if (NativeGoogleFilesInput::accessLost(failure)) {
            file_.reset();
            preview_.reset();
            error_ = QStringLiteral("Google access changed. Restore access to view this file.");
        }
        previewError_ = true;
    }
    loading_ = false;
    emit changed();
}

QCoro::Task<> DriveModel::retryPreview()
{
    if (file_)
        co_await loadPreview(*file_);
}

QString DriveModel::previewText() const
{
    return preview_ ? leftGraphemes(preview_->content, previewLimit) : QString();
}

bool DriveModel::previewTruncated() const
{
    // Two separate causes: the response was already cut, or its content is longer than the limit,
    // counted in graphemes as in previewText.
    return preview_ && (preview_->truncated || !graphemePrefix(preview_->content, previewLimit).whole);
}

QString DriveModel::previewUnavailable() const
{
    if (!file_ || preview_ || file_->canPreview())
        return {};
    // Only an explicit false counts as the owner's restriction; absent capabilities lead to the
    // general line.
    const bool forbidden = file_->capabilities && file_->capabilities->canDownload == false;
    return forbidden ? QStringLiteral("Preview restricted by the file owner.")
                     : QStringLiteral("Open in Google Drive to preview this file.");
}

std::optional<qint64> DriveModel::size(const NativeGoogleFile& file)
{
    if (!file.size)
        return std::nullopt;
    // The pattern refuses surrounding spaces, which toLongLong would accept. "9223372036854775808"
    // passes the pattern but overflows qint64, so ok is false and no size is returned.
    static const QRegularExpression whole(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!whole.match(*file.size).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = file.size->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Keeps "not stated" apart from "no": a missing capability is not reported as "Cannot edit".
QString DriveModel::access(const NativeGoogleFile& file)
{
    if (!file.capabilities || !file.capabilities->canEdit)
        return QStringLiteral("Not provided");
    return *file.capabilities->canEdit ? QStringLiteral("Can edit") : QStringLiteral("Cannot edit");
}

} // namespace tessary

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
    : ChangeNotifier(parent), m_client(client), m_id(std::move(id)), m_token(std::move(token))
{
}

QCoro::Task<> DriveModel::loadDetails(CancellationToken cancel)
{
    if (m_loading)
        co_return;
    m_loading = true;
    m_error.reset();
    emit changed();
    auto request = checkedGoogleCall<NativeGoogleFile>(NativeGoogleFilesInput::validID(m_id),
                                                       [this] { return m_client.driveFile(m_id, m_token); });
    auto file = co_await guardedAwait(this, std::move(request), cancel);
    if (!file.ownerAlive())
        co_return;
    if (file && !file.failed()) {
        m_file = *file;
        if (!file->canPreview())
            m_preview.reset();
        emit changed();
        auto previewing = loadPreview(*file, cancel);
        const auto previewed = co_await guardedAwait(this, std::move(previewing));
        if (!previewed.ownerAlive())
            co_return;
    } else if (file.failed()) {
        if (NativeGoogleFilesInput::accessLost(file.failure())) {
            m_file.reset();
            m_preview.reset();
        }
        m_error = m_file ? QStringLiteral("Couldn’t refresh this file. Loaded details remain visible.")
                         : QStringLiteral("Couldn’t open this file. Check access and try again.");
    }
    m_loading = false;
    emit changed();
}

QCoro::Task<> DriveModel::loadPreview(NativeGoogleFile file, CancellationToken cancel)
{
    if (!file.canPreview())
        co_return;
    m_loading = true;
    m_previewError = false;
    emit changed();
    auto request = checkedGoogleCall<NativeDrivePreview>(NativeGoogleFilesInput::validID(m_id),
                                                         [this] { return m_client.drivePreview(m_id, m_token); });
    auto preview = co_await guardedAwait(this, std::move(request), std::move(cancel));
    if (!preview.ownerAlive())
        co_return;
    if (preview && !preview.failed()) {
        m_preview = std::move(*preview);
    } else if (preview.failed()) {
        const std::exception_ptr failure = preview.failure();
        try {
            std::rethrow_exception(failure);
        } catch (const APIError& error) {
            if (error.kind() == APIError::Kind::httpError && error.statusCode() == 403)
                m_preview.reset();
        } catch (...) {
        }
        if (NativeGoogleFilesInput::accessLost(failure)) {
            m_file.reset();
            m_preview.reset();
            m_error = QStringLiteral("Google access changed. Restore access to view this file.");
        }
        m_previewError = true;
    }
    m_loading = false;
    emit changed();
}

QCoro::Task<> DriveModel::retryPreview()
{
    if (m_file)
        co_await loadPreview(*m_file);
}

QString DriveModel::previewText() const
{
    return m_preview ? leftGraphemes(m_preview->content, previewLimit) : QString();
}

bool DriveModel::previewTruncated() const
{
    return m_preview && (m_preview->truncated || !graphemePrefix(m_preview->content, previewLimit).whole);
}

QString DriveModel::previewUnavailable() const
{
    if (!m_file || m_preview || m_file->canPreview())
        return {};
    const bool forbidden = m_file->capabilities && m_file->capabilities->canDownload == false;
    return forbidden ? QStringLiteral("Preview restricted by the file owner.")
                     : QStringLiteral("Open in Google Drive to preview this file.");
}

std::optional<qint64> DriveModel::size(const NativeGoogleFile& file)
{
    if (!file.size)
        return std::nullopt;
    static const QRegularExpression whole(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!whole.match(*file.size).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = file.size->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString DriveModel::access(const NativeGoogleFile& file)
{
    if (!file.capabilities || !file.capabilities->canEdit)
        return QStringLiteral("Not provided");
    return *file.capabilities->canEdit ? QStringLiteral("Can edit") : QStringLiteral("Cannot edit");
}

} // namespace tessary

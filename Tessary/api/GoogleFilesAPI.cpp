/*
 * Each call here becomes one GET through APIClient, answered as the type that method returns. A
 * method builds its path under filesRoot, passes a file id through fileSegment on the way, and
 * hands path, query items and token to read, which awaits the client. The methods are coroutines,
 * so a refused id reaches the caller as an exception at the co_await, and no request is made for
 * it.
 */
#include "Tessary/api/GoogleFilesAPI.h"

#include "TessaryCore/google/NativeGoogleFilesInput.h"

namespace tessary {

namespace {

// Has no slash at its end: each part joined to it brings its own.
const QString filesRoot = QStringLiteral("/api/v1/connections/google");

// The id itself as one path segment: only ids made of [A-Za-z0-9_-] pass, so nothing needs
// encoding and nothing can climb out of the segment.
QString fileSegment(const QString& id)
{
    // The check comes before the id is joined to anything. An id like "a/b" throws here, while
    // "abc" gives "/abc", slash included, so callers add none.
    if (!NativeGoogleFilesInput::validID(id))
        throw APIError::invalidURL();
    return QLatin1Char('/') + id;
}

} // namespace

// The body stands in this .cpp, which is enough because read is private and instantiated just by
// the methods below.
template <typename T>
QCoro::Task<T> GoogleFilesAPI::read(QString path, APIClient::QueryItems items, QString token)
{
    // The three arguments are this coroutine's own copies, so they can be moved on; the task stays
    // in the frame until its answer is there.
    auto pending = api_.get<T>(std::move(path), std::move(items), std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<ServiceConnection> GoogleFilesAPI::capabilities(QString token)
{
    auto pending = read<ServiceConnection>(filesRoot, {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeGoogleFilePage> GoogleFilesAPI::files(NativeGoogleFileKind kind, QString query, QString pageToken,
                                                        QString folder, QString filter, QString token)
{
    // Both items are put in the list even when their strings are empty.
    APIClient::QueryItems items{{QStringLiteral("query"), query}, {QStringLiteral("page_token"), pageToken}};
    // Folder and filter count for Drive alone and are ignored for another kind. The filter travels
    // under the name "kind", which is not the kind argument: that one picks the last part of the
    // path.
    if (kind == NativeGoogleFileKind::drive)
        items += {{QStringLiteral("folder"), folder}, {QStringLiteral("kind"), filter}};
    auto pending = read<NativeGoogleFilePage>(filesRoot + QLatin1Char('/') + NativeGoogleFileKinds::path(kind),
                                              std::move(items), std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeGoogleFile> GoogleFilesAPI::driveFile(QString id, QString token)
{
    const QString path = filesRoot + QStringLiteral("/drive/files") + fileSegment(id);
    auto pending = read<NativeGoogleFile>(path, {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeDrivePreview> GoogleFilesAPI::drivePreview(QString id, QString token)
{
    const QString path = filesRoot + QStringLiteral("/drive/files") + fileSegment(id) + QStringLiteral("/preview");
    auto pending = read<NativeDrivePreview>(path, {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeGoogleDocument> GoogleFilesAPI::document(QString id, QString token)
{
    const QString path = filesRoot + QStringLiteral("/documents") + fileSegment(id);
    auto pending = read<NativeGoogleDocument>(path, {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeGoogleWorkbook> GoogleFilesAPI::workbook(QString id, QString token)
{
    const QString path = filesRoot + QStringLiteral("/sheets") + fileSegment(id);
    auto pending = read<NativeGoogleWorkbook>(path, {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeGoogleSheetValues> GoogleFilesAPI::values(QString id, QString tab, QString cells, QString token)
{
    // Tab and cells go as query items, so the rule for path segments covers the id alone.
    const QString path = filesRoot + QStringLiteral("/sheets") + fileSegment(id) + QStringLiteral("/values");
    auto pending = read<NativeGoogleSheetValues>(path, {{QStringLiteral("tab"), tab}, {QStringLiteral("cells"), cells}},
                                                 std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeGooglePresentation> GoogleFilesAPI::presentation(QString id, QString token)
{
    const QString path = filesRoot + QStringLiteral("/slides/presentations") + fileSegment(id);
    auto pending = read<NativeGooglePresentation>(path, {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeGoogleSlideThumbnail> GoogleFilesAPI::thumbnail(QString id, QString pageID, QString token)
{
    // The page id is joined to the path as it stands, without fileSegment, so it has to pass its
    // own check first. With id "abc" and page "p1" the path ends in
    // "/slides/presentations/abc/pages/p1/thumbnail".
    if (!NativeGoogleFilesInput::validPageID(pageID))
        throw APIError::invalidURL();
    const QString path = filesRoot + QStringLiteral("/slides/presentations") + fileSegment(id)
                         + QStringLiteral("/pages/") + pageID + QStringLiteral("/thumbnail");
    auto pending = read<NativeGoogleSlideThumbnail>(path, {}, std::move(token));
    co_return co_await std::move(pending);
}

} // namespace tessary

/*
 * Stands in for the Google files client in tests. A request method moves its arguments into the
 * vector kept for that kind of request and returns a task that stays unfinished until the test
 * answers the entry. A test triggers a load, reads the entry's arguments, answers or fails it,
 * then calls flush() so the waiting code can run. The free functions at the end build small
 * answers with a few fields filled in.
 */
#pragma once

#include "TessaryCore/google/GoogleFilesClient.h"
#include "tests/support/HeldRequest.h"

#include <QCoreApplication>

namespace tessary::test {

// Answers resume their waiters through the event loop; this lets them run.
inline void flush()
{
    // A waiter resumed in one pass may post more work for the next, so one pass is not enough for
    // a chain of awaits. The count is fixed, so a longer chain needs another call.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Every request is held until the test answers it, in whatever order the test chooses.
class FakeGoogleFilesClient : public GoogleFilesClient {
public:
    std::vector<HeldRequest<ServiceConnection, QString>> checks;
    // kind, query, page token, folder, filter, token
    std::vector<HeldRequest<NativeGoogleFilePage, NativeGoogleFileKind, QString, QString, QString, QString, QString>>
        listings;
    // File id, token.
    std::vector<HeldRequest<NativeGoogleFile, QString, QString>> details;
    std::vector<HeldRequest<NativeDrivePreview, QString, QString>> previews;
    std::vector<HeldRequest<NativeGoogleDocument, QString, QString>> documents;
    std::vector<HeldRequest<NativeGoogleWorkbook, QString, QString>> workbooks;
    // Id, tab, cells, token. The trailing underscore keeps the vector apart from the values()
    // method.
    std::vector<HeldRequest<NativeGoogleSheetValues, QString, QString, QString, QString>> values_;
    std::vector<HeldRequest<NativeGooglePresentation, QString, QString>> presentations;
    // Presentation id, page id, token.
    std::vector<HeldRequest<NativeGoogleSlideThumbnail, QString, QString, QString>> thumbnails;

    // Requests still held end as failures, so no load is left waiting for ever.
    ~FakeGoogleFilesClient() override
    {
        // Generic because each vector holds a different request type. Entries the test has already
        // answered are skipped, so a request is not settled twice.
        const auto end = [](auto& held) {
            for (auto& request : held)
                if (!request.pending->settled())
                    request.fail(APIError::httpError(599, QString()));
        };
        end(checks);
        end(listings);
        end(details);
        end(previews);
        end(documents);
        end(workbooks);
        end(values_);
        end(presentations);
        end(thumbnails);
        // The failed waiters must run here, while the vectors still exist; members are destroyed
        // after this body ends.
        flush();
    }

    QCoro::Task<ServiceConnection> capabilities(QString token) override { return hold(checks, std::move(token)); }
    QCoro::Task<NativeGoogleFilePage> files(NativeGoogleFileKind kind, QString query, QString pageToken, QString folder,
                                            QString filter, QString token) override
    {
        return hold(listings, std::move(kind), std::move(query), std::move(pageToken), std::move(folder),
                    std::move(filter), std::move(token));
    }
    QCoro::Task<NativeGoogleFile> driveFile(QString id, QString token) override
    {
        return hold(details, std::move(id), std::move(token));
    }
    QCoro::Task<NativeDrivePreview> drivePreview(QString id, QString token) override
    {
        return hold(previews, std::move(id), std::move(token));
    }
    QCoro::Task<NativeGoogleDocument> document(QString id, QString token) override
    {
        return hold(documents, std::move(id), std::move(token));
    }
    QCoro::Task<NativeGoogleWorkbook> workbook(QString id, QString token) override
    {
        return hold(workbooks, std::move(id), std::move(token));
    }
    QCoro::Task<NativeGoogleSheetValues> values(QString id, QString tab, QString cells, QString token) override
    {
        return hold(values_, std::move(id), std::move(tab), std::move(cells), std::move(token));
    }
    QCoro::Task<NativeGooglePresentation> presentation(QString id, QString token) override
    {
        return hold(presentations, std::move(id), std::move(token));
    }
    QCoro::Task<NativeGoogleSlideThumbnail> thumbnail(QString id, QString pageID, QString token) override
    {
        return hold(thumbnails, std::move(id), std::move(pageID), std::move(token));
    }
};

inline ServiceConnection googleConnection(QString status, std::vector<QString> capabilities)
{
    ServiceConnection c = ServiceConnection::withStatus(std::move(status));
    c.capabilities = std::move(capabilities);
    c.email = QStringLiteral("me@example.com");
    return c;
}

inline NativeGoogleFile googleFile(QString id, QString mime = QStringLiteral("text/plain"), QString name = {})
{
    NativeGoogleFile f;
    // The default name reads id, so this must stay above the line that moves id away. For example,
    // googleFile("a") is named "Name of a" and has type text/plain.
    f.name = name.isEmpty() ? QStringLiteral("Name of ") + id : std::move(name);
    f.id = std::move(id);
    f.mimeType = std::move(mime);
    return f;
}

inline NativeGoogleFilePage filePage(std::initializer_list<const char*> ids, std::optional<QString> next = std::nullopt)
{
    NativeGoogleFilePage page;
    // Makes the list present even when ids is empty, so filePage({}) is a page with zero files and
    // not a page without a list.
    page.files.emplace();
    for (const char* id : ids)
        page.files->push_back(googleFile(QString::fromLatin1(id)));
    page.nextPageToken = std::move(next);
    return page;
}

} // namespace tessary::test

#pragma once

#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/google/NativeGoogleDocument.h"
#include "TessaryCore/google/NativeGoogleFileModels.h"
#include "TessaryCore/google/NativeGooglePresentation.h"
#include "TessaryCore/google/NativeGoogleWorkbook.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tessary {

// Where a slide's picture can be fetched, outside the backend and without the session.
struct NativeGoogleSlideThumbnail {
    std::optional<QString> contentUrl{};

    TESSARY_JSON_FIELDS(NativeGoogleSlideThumbnail, contentUrl)
};

// What the Google Drive, Docs, Sheets and Slides screens read from the backend. Every call may
// throw APIError; an id or page id that is not one Google issues is refused with invalidURL
// before anything is sent.
class GoogleFilesClient {
public:
    virtual ~GoogleFilesClient() = default;

    // The Google connection and the kinds of file it grants.
    virtual QCoro::Task<ServiceConnection> capabilities(QString token) = 0;
    // One page of a library; every item is sent, also when empty. `folder` and `filter` are
    // sent for Drive only.
    virtual QCoro::Task<NativeGoogleFilePage> files(NativeGoogleFileKind kind, QString query, QString pageToken,
                                                    QString folder, QString filter, QString token) = 0;
    virtual QCoro::Task<NativeGoogleFile> driveFile(QString id, QString token) = 0;
    virtual QCoro::Task<NativeDrivePreview> drivePreview(QString id, QString token) = 0;
    virtual QCoro::Task<NativeGoogleDocument> document(QString id, QString token) = 0;
    virtual QCoro::Task<NativeGoogleWorkbook> workbook(QString id, QString token) = 0;
    virtual QCoro::Task<NativeGoogleSheetValues> values(QString id, QString tab, QString cells, QString token) = 0;
    virtual QCoro::Task<NativeGooglePresentation> presentation(QString id, QString token) = 0;
    virtual QCoro::Task<NativeGoogleSlideThumbnail> thumbnail(QString id, QString pageID, QString token) = 0;
};

} // namespace tessary

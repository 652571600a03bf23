/*
 * Declares the Google files client, whose public coroutines override GoogleFilesClient and share
 * one private way to the transport. Arguments are taken by value because a coroutine's frame can
 * outlive the caller's temporaries.
 */
#pragma once

#include "Tessary/api/APIArea.h"
#include "Tessary/api/APIClient.h"
#include "TessaryCore/google/GoogleFilesClient.h"

namespace tessary {

// The Google files libraries and readers over the application's transport, under
// "/api/v1/connections/google". Answers stay within the client's size and time limits.
class GoogleFilesAPI : public APIArea<GoogleFilesAPI, GoogleFilesClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<ServiceConnection> capabilities(QString token) override;
    // The folder and filter are used for NativeGoogleFileKind::drive only.
    QCoro::Task<NativeGoogleFilePage> files(NativeGoogleFileKind kind, QString query, QString pageToken, QString folder,
                                            QString filter, QString token) override;
    QCoro::Task<NativeGoogleFile> driveFile(QString id, QString token) override;
    QCoro::Task<NativeDrivePreview> drivePreview(QString id, QString token) override;
    QCoro::Task<NativeGoogleDocument> document(QString id, QString token) override;
    QCoro::Task<NativeGoogleWorkbook> workbook(QString id, QString token) override;
    QCoro::Task<NativeGoogleSheetValues> values(QString id, QString tab, QString cells, QString token) override;
    QCoro::Task<NativeGooglePresentation> presentation(QString id, QString token) override;
    // Fails with APIError::invalidURL when either id is refused; the page id has a check of its
    // own.
    QCoro::Task<NativeGoogleSlideThumbnail> thumbnail(QString id, QString pageID, QString token) override;

private:
    // Every override ends here, so a change to how requests are made belongs in this one place.
    template <typename T>
    QCoro::Task<T> read(QString path, APIClient::QueryItems items, QString token);
};

} // namespace tessary

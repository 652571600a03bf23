#pragma once

#include "Tessary/api/APIArea.h"
#include "Tessary/api/APIClient.h"
#include "TessaryCore/net/FilesClient.h"

#include <chrono>

namespace tessary {

// The account's file library over the application's transport: pages, mutations, content and
// thumbnails. Always the process-wide client, never a chat-scoped one.
class FilesAPI : public APIArea<FilesAPI, FilesClient> {
public:
    // Longest whole thumbnail transfer, head to last byte.
    static constexpr std::chrono::milliseconds thumbnailDeadline{60000};

    using APIArea::APIArea;

    QCoro::Task<AccountFilePage> filePage(QString token, QString query, QString kind,
                                          std::optional<QString> cursor) override;
    QCoro::Task<FileMutationResult> mutateFile(QString id, QString token, bool remove) override;
    QCoro::Task<QByteArray> accountFileData(NativeRetainedFile file, QString token) override;
    QCoro::Task<QByteArray> fileThumbnail(NativeRetainedFile file, QString token,
                                          CancellationToken cancel = {}) override;

    // "/api/v1/files/" and the id as one path segment; an id that is empty, "." or ".." is refused.
    static QString filePath(const QString& id);
    // A file's address resolved against the API's base URL; invalidURL when it does not parse.
    QUrl resolve(const QString& reference) const;
};

} // namespace tessary

#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/files/NativeRetainedFile.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace tessary {

// The account's file library on the backend. Every call takes the session token and may fail by
// throwing (the HTTP client throws APIError). Arguments are taken by value because they must
// outlive the suspended call.
class FilesClient {
public:
    virtual ~FilesClient() = default;

    // One page of the list; "query" and "kind" are sent even when empty, "cursor" only when given.
    virtual QCoro::Task<AccountFilePage> filePage(QString token, QString query, QString kind,
                                                  std::optional<QString> cursor) = 0;
    // Deletes the file (`remove` true) or retries its unfinished save or deletion.
    virtual QCoro::Task<FileMutationResult> mutateFile(QString id, QString token, bool remove) = 0;
    // The file's whole content, from the API's own file addresses only.
    virtual QCoro::Task<QByteArray> accountFileData(NativeRetainedFile file, QString token) = 0;
    // The thumbnail's bytes (or the file's, when it has no thumbnail), within the size cap of
    // its kind; an address outside the allow-list is never requested. Cancelling `cancel` stops
    // the transfer at once and throws.
    virtual QCoro::Task<QByteArray> fileThumbnail(NativeRetainedFile file, QString token,
                                                  CancellationToken cancel = {}) = 0;
};

} // namespace tessary

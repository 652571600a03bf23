#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/google/GoogleFilesClient.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tessary {

// One Drive file: its details, then its text preview where the file allows one. One details
// load at a time; loaded details stay on screen while they refresh. Main thread only.
class DriveFileReaderStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr qsizetype previewLimit = 100000;

    DriveFileReaderStore(GoogleFilesClient& client, QString id, QString token, QObject* parent = nullptr);

    const QString& id() const { return id_; }
    const std::optional<NativeGoogleFile>& file() const { return file_; }
    const std::optional<NativeDrivePreview>& preview() const { return preview_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    bool previewError() const { return previewError_; }

    QCoro::Task<> loadDetails(CancellationToken cancel = {});
    QCoro::Task<> loadPreview(NativeGoogleFile file, CancellationToken cancel = {});
    // "Retry preview" for the file on screen.
    QCoro::Task<> retryPreview();

    // ---- what the page shows ----
    // The preview's first characters, at most the limit, and whether the notice follows.
    QString previewText() const;
    bool previewTruncated() const;
    // The line in place of a preview the file does not allow; empty when there is none.
    QString previewUnavailable() const;
    // "Size" only for a whole decimal number.
    static std::optional<qint64> size(const NativeGoogleFile& file);
    static QString access(const NativeGoogleFile& file);

private:
    GoogleFilesClient& client_;
    const QString id_;
    const QString token_;
    std::optional<NativeGoogleFile> file_;
    std::optional<NativeDrivePreview> preview_;
    bool loading_ = false;
    std::optional<QString> error_;
    bool previewError_ = false;
};

} // namespace tessary

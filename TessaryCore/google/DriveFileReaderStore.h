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

    const QString& id() const { return m_id; }
    const std::optional<NativeGoogleFile>& file() const { return m_file; }
    const std::optional<NativeDrivePreview>& preview() const { return m_preview; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    bool previewError() const { return m_previewError; }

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
    GoogleFilesClient& m_client;
    const QString m_id;
    const QString m_token;
    std::optional<NativeGoogleFile> m_file;
    std::optional<NativeDrivePreview> m_preview;
    bool m_loading = false;
    std::optional<QString> m_error;
    bool m_previewError = false;
};

} // namespace tessary

#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/files/NativeRetainedFile.h"
#include "TessaryCore/net/FilesClient.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tessary {

// One file of the library in detail: preview (a private local copy opened with the desktop's
// viewer), asking the assistant about it, retrying an unfinished save or deletion, and deletion.
// Work started under one session token never changes the screen under another.
class FileDetailStore : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    static constexpr const char* openFailure = "Could not open this file. Please try again.";
    static constexpr const char* retryFailure = "Could not finish. Retry explicitly to try again.";
    static constexpr const char* deleteFailure = "Could not delete this file. Try again.";

    FileDetailStore(NativeRetainedFile file, FilesClient& client, TokenSource token, QObject* parent = nullptr);
    ~FileDetailStore() override;

    const NativeRetainedFile& file() const { return file_; }
    bool opening() const { return opening_; }
    bool mutating() const { return mutating_; }
    const std::optional<QString>& error() const { return error_; }
    // The local copy being previewed.
    const std::optional<QString>& previewPath() const { return previewPath_; }
    // The screen's private folder for previews; made on the first preview.
    const QString& directory() const { return directory_; }
    // The notice of an unfinished file, and its retry action's title.
    std::optional<QString> notice() const;
    QString retryTitle() const;

    // The list reloads after a change; the screen closes; a preview is ready to show.
    std::function<void()> onChanged;
    std::function<void()> onDismiss;
    std::function<void(const QString& path)> onPreview;
    std::function<void(const QuibbHandoff&)> onAsk;

    QCoro::Task<> openPreview();
    // Retry (`remove` false) or the confirmed deletion.
    QCoro::Task<> mutate(bool remove);
    void ask();
    // The preview closed.
    void closePreview();
    // The screen goes away or the account changes: work is dropped and local copies removed.
    void cleanUp();

private:
    NativeRetainedFile file_;
    FilesClient& client_;
    TokenSource token_;
    bool opening_ = false;
    bool mutating_ = false;
    std::optional<QString> error_;
    std::optional<QString> previewPath_;
    QString directory_;
    // Moves at each clean-up: the work begun before it ends.
    Generation cleanUps_;
    // Retries and deletions, for the account they were made under; a clean-up ends them.
    StoreRead changes_{this};
};

} // namespace tessary

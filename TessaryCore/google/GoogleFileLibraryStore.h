#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/google/GoogleFilesClient.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace tessary {

// Where a library starts: a Drive folder, its initial type filter, the host's refresh count.
struct NativeGoogleFileLibraryOptions {
    QString folder;
    std::optional<QString> folderName;
    QString filter = QStringLiteral("all");
    qint64 externalRefresh = 0;
};

// One Google files library (Drive, Docs, Sheets or Slides, or a Drive folder): the connection's
// grant, the listing page by page merged by id, the debounced search and the type filter, and
// the guards that drop answers for an older search, filter, account or load. Its rows announce a
// next page as the rows it added and anything else as their reset. Main thread only.
class GoogleFileLibraryStore : public RowsNotifier {
    Q_OBJECT
public:
    // What the list shows under the account row once the connection is known.
    enum class Block { none, unavailable, browsing, connect };

    using Options = NativeGoogleFileLibraryOptions;

    static constexpr std::chrono::milliseconds debounce{250};
    static inline const QStringList filters{QStringLiteral("all"), QStringLiteral("folders"),
                                            QStringLiteral("documents"), QStringLiteral("images")};

    GoogleFileLibraryStore(GoogleFilesClient& client, Clock& clock, NativeGoogleFileKind kind, QString token,
                           Options options = {}, QObject* parent = nullptr);
    ~GoogleFileLibraryStore() override;

    // ---- inputs ----
    NativeGoogleFileKind kind() const { return kind_; }
    const QString& token() const { return token_; }
    const QString& folder() const { return folder_; }
    const std::optional<QString>& folderName() const { return folderName_; }
    const QString& search() const { return search_; }
    const QString& filter() const { return filter_; }
    qint64 refresh() const { return refresh_; }
    qint64 externalRefresh() const { return externalRefresh_; }
    // Each restarts the keyed load when it changes what is asked.
    void setSearch(const QString& search);
    void setFilter(const QString& filter);
    void setToken(const QString& token);
    void setExternalRefresh(qint64 value);
    // "Refresh files" and "Check again".
    void refreshFiles();

    // ---- derived ----
    QString searchQuery() const;
    QString loadKey() const;
    QString taskKey() const;
    bool hasKindAccess() const;
    bool canBrowse() const;

    // ---- state ----
    const std::optional<ServiceConnection>& connection() const { return connection_; }
    const std::optional<NativeGoogleFilePage>& page() const { return page_; }
    const std::vector<NativeGoogleFile>& rows() const { return rows_; }
    const std::optional<QString>& error() const { return error_; }
    bool permissionError() const { return permissionError_; }
    const std::optional<QString>& retryCursor() const { return retryCursor_; }
    bool loading() const { return loading_; }
    const QString& loadedKey() const { return loadedKey_; }
    const QString& completedLoadKey() const { return completedLoadKey_; }
    const QSet<QString>& consumedCursors() const { return consumed_; }
    const std::optional<QString>& selection() const { return selection_; }
    bool openLink() const { return openLink_; }
    void setSelection(std::optional<QString> id);
    // The open-by-link sheet; `presented` is whether the hosting session shows, without which
    // asking for the sheet does nothing.
    void setOpenLink(bool open, bool presented = true);
    // A file id from the open-by-link sheet: the reader opens and the sheet closes.
    void openByLink(const QString& id);

    // ---- operations ----
    // The screen came on or left the screen: the keyed load runs, or is cancelled.
    void appear();
    void disappear();
    // The keyed load of the current task key; a key that already loaded cleanly ends at once.
    QCoro::Task<> keyedLoad(CancellationToken cancel);
    // An empty cursor loads the first page at once; another loads the page after the rows.
    QCoro::Task<> load(QString cursor, CancellationToken cancel = {});
    QCoro::Task<> retry();
    // The next page, when the stored page has one and nothing is shown in its way.
    void loadMore();

    // ---- what the screen shows ----
    Block block() const;
    bool listingCurrent() const { return loadedKey_ == loadKey(); }
    bool showsSkeleton() const;
    bool showsUpdating() const { return canBrowse() && loading_ && page_.has_value(); }
    bool showsFailure() const { return error_.has_value() && !permissionError_; }
    bool showsEmpty() const { return listingCurrent() && rows_.empty() && !loading_ && !error_; }
    std::optional<QString> moreToken() const;
    QString unavailableTitle() const;
    QString connectTitle() const;
    // Docs, Sheets and Slides without Drive.
    QString missingDriveMessage() const;
    // The header over the files that are not folders (Drive) or over all rows.
    QString filesHeader() const;
    QString emptyTitle() const;
    QString emptyMessage() const;
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

    static QString listingHeader(NativeGoogleFileKind kind);
    static qsizetype searchCap(NativeGoogleFileKind kind);

    // The merge of one page into rows, as the load does it; for measuring.
    static qsizetype mergePage(std::vector<NativeGoogleFile>& rows, QSet<QString>& ids,
                               std::vector<NativeGoogleFile> files);

private:
    bool grants(const ServiceConnection& connection) const;
    void restartKeyed(bool force = false);
    // Empties the rows; `announce` tells the list at once, else the caller announces what replaced them.
    void clearRows(bool announce = true);

    GoogleFilesClient& client_;
    Clock& clock_;
    const NativeGoogleFileKind kind_;
    QString token_;
    const QString folder_;
    const std::optional<QString> folderName_;
    QString search_;
    QString filter_;
    qint64 refresh_ = 0;
    qint64 externalRefresh_ = 0;

    std::optional<ServiceConnection> connection_;
    std::optional<NativeGoogleFilePage> page_;
    std::vector<NativeGoogleFile> rows_;
    QSet<QString> ids_; // ids of rows_, so a page merges in time of its own size
    std::optional<QString> error_;
    bool permissionError_ = false;
    std::optional<QString> retryCursor_;
    bool loading_ = true;
    QString loadedKey_;
    QString completedLoadKey_;
    QSet<QString> consumed_;
    Generation request_;
    std::optional<QString> selection_;
    bool openLink_ = false;
    bool shown_ = false;
    bool keyedRunning_ = false;
    KeyedTask more_;
    // Last, so it is cancelled while everything else still stands.
    KeyedTask keyed_;
};

} // namespace tessary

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
    NativeGoogleFileKind kind() const { return m_kind; }
    const QString& token() const { return m_token; }
    const QString& folder() const { return m_folder; }
    const std::optional<QString>& folderName() const { return m_folderName; }
    const QString& search() const { return m_search; }
    const QString& filter() const { return m_filter; }
    qint64 refresh() const { return m_refresh; }
    qint64 externalRefresh() const { return m_externalRefresh; }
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
    const std::optional<ServiceConnection>& connection() const { return m_connection; }
    const std::optional<NativeGoogleFilePage>& page() const { return m_page; }
    const std::vector<NativeGoogleFile>& rows() const { return m_rows; }
    const std::optional<QString>& error() const { return m_error; }
    bool permissionError() const { return m_permissionError; }
    const std::optional<QString>& retryCursor() const { return m_retryCursor; }
    bool loading() const { return m_loading; }
    const QString& loadedKey() const { return m_loadedKey; }
    const QString& completedLoadKey() const { return m_completedLoadKey; }
    const QSet<QString>& consumedCursors() const { return m_consumed; }
    const std::optional<QString>& selection() const { return m_selection; }
    bool openLink() const { return m_openLink; }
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
    bool listingCurrent() const { return m_loadedKey == loadKey(); }
    bool showsSkeleton() const;
    bool showsUpdating() const { return canBrowse() && m_loading && m_page.has_value(); }
    bool showsFailure() const { return m_error.has_value() && !m_permissionError; }
    bool showsEmpty() const { return listingCurrent() && m_rows.empty() && !m_loading && !m_error; }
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

    GoogleFilesClient& m_client;
    Clock& m_clock;
    const NativeGoogleFileKind m_kind;
    QString m_token;
    const QString m_folder;
    const std::optional<QString> m_folderName;
    QString m_search;
    QString m_filter;
    qint64 m_refresh = 0;
    qint64 m_externalRefresh = 0;

    std::optional<ServiceConnection> m_connection;
    std::optional<NativeGoogleFilePage> m_page;
    std::vector<NativeGoogleFile> m_rows;
    QSet<QString> m_ids; // ids of m_rows, so a page merges in time of its own size
    std::optional<QString> m_error;
    bool m_permissionError = false;
    std::optional<QString> m_retryCursor;
    bool m_loading = true;
    QString m_loadedKey;
    QString m_completedLoadKey;
    QSet<QString> m_consumed;
    Generation m_request;
    std::optional<QString> m_selection;
    bool m_openLink = false;
    bool m_shown = false;
    bool m_keyedRunning = false;
    KeyedTask m_more;
    // Last, so it is cancelled while everything else still stands.
    KeyedTask m_keyed;
};

} // namespace tessary

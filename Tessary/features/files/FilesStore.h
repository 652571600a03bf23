#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/files/NativeRetainedFile.h"
#include "TessaryCore/net/FilesClient.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The file library's state: the files loaded so far for one search and type filter, paging by
// cursor, and the load that is current. A result asked for under another account, search,
// filter or an older request is never shown.
class FilesStore : public QObject {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    static constexpr const char* failure = "Could not refresh your files. Previously loaded files remain available.";

    FilesStore(FilesClient& client, TokenSource token, Clock& clock = Clock::system(), QObject* parent = nullptr);

    const std::vector<NativeRetainedFile>& files() const { return files_; }
    // The files of the current search and filter; nothing while those differ from what is loaded.
    const std::vector<NativeRetainedFile>& visibleFiles() const;
    const QString& query() const { return query_; }
    const QString& filter() const { return filter_; }
    QString selectedKind() const;
    bool loading() const { return loading_; }
    bool loadingMore() const { return loadingMore_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& cursor() const { return cursor_; }
    qint64 revision() const { return revision_; }
    QString taskKey() const;
    // "From your chats" for everything, else "Files".
    QString header() const;
    // The empty state's title and message, when it shows.
    std::optional<std::pair<QString, QString>> emptyState() const;
    // What the hosting mini app is told: none while loading.
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

    void setQuery(const QString& query);
    void setFilter(const QString& filter);
    // The screen came into view, or left it (which cancels the running list task).
    void appear();
    void disappear();
    // The session token changed while the screen lives.
    void resetForAccount();

    // Pull to refresh and the session's reopen refresh.
    QCoro::Task<> refresh();
    QCoro::Task<> loadMore();
    // "Try again" and a change made in a file's detail: the list loads again.
    void reload();

signals:
    void changed();

private:
    void keyChanged();
    // Starts the list task for the key shown; the one running ends.
    void restartTask();
    QCoro::Task<> listTask(CancellationToken task);
    // `task`: the list task's, when the load is its own: a newer key ends it.
    QCoro::Task<> load(bool more, CancellationToken task = {});

    FilesClient& client_;
    TokenSource token_;
    Clock& clock_;
    std::vector<NativeRetainedFile> files_;
    QSet<QString> ids_;
    QString query_;
    QString filter_ = QStringLiteral("All");
    bool loading_ = true;
    std::optional<QString> error_;
    qint64 revision_ = 0;
    Generation request_;
    std::optional<QString> cursor_;
    bool loadingMore_ = false;
    std::optional<QString> loadedQuery_;
    std::optional<QString> loadedKind_;
    bool inView_ = false;
    // Fires when a newer key or leaving the view ends the running list task.
    CancellationToken task_;
    QString runningKey_;
};

} // namespace tessary

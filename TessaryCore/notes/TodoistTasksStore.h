#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/connectors/ConnectionsClient.h"
#include "TessaryCore/notes/NotesClients.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

namespace tessary {

// The Todoist tasks screen: the connection gate, the catalog of projects and filters, and the tasks
// of one view and search, paged by cursor. A further page merges by id through a hash of the tasks
// shown, so it costs its own size whatever the list holds; a task seen again keeps its place. Three
// request identities, the token and the load key tell stale answers apart. A first page resets the
// rows, a further page changes the tasks seen again and inserts the new ones at the end. Main thread
// only.
class TodoistTasksStore : public RowsNotifier {
    Q_OBJECT
public:
    TodoistTasksStore(ConnectionsClient& connections, TodoistClient& todoist, NotesTokenSource tokens, Clock& clock,
                      QObject* parent = nullptr);

    const std::optional<ServiceConnection>& connection() const { return connection_; }
    const std::optional<QString>& connectionOwner() const { return connectionOwner_; }
    const std::optional<NativeTodoistCatalog>& catalog() const { return catalog_; }
    const std::vector<NativeTodoistTask>& tasks() const { return tasks_; }
    const QString& view() const { return view_; }
    const QString& search() const { return search_; }
    const std::optional<QString>& cursor() const { return cursor_; }
    const QSet<QString>& consumedCursors() const { return consumedCursors_; }
    bool more() const { return more_; }
    // The connection's read counts only until it hands over to a read of the tasks: the first page
    // ends the loading, whatever the catalog beside it still does.
    bool loading() const
    {
        return read_.busy() || (connectionRead_.busy() && read_.generation().isCurrent(connectionTasks_));
    }
    const QString& loadedKey() const { return loadedKey_; }
    // The tasks' failure, else the connection's.
    const std::optional<QString>& error() const { return read_.error() ? read_.error() : connectionRead_.error(); }
    const std::optional<QString>& catalogError() const { return catalogRead_.error(); }
    qint64 connectionRequestID() const { return connectionRead_.generation().value(); }

    // The token (or nothing), ":", the view, ":" and the whole search text.
    QString loadKey() const;
    bool loaded() const { return loadedKey_ == loadKey(); }
    bool connected() const { return connection_ && connection_->isConnected(); }
    QString viewTitle() const;
    // The catalog's name of a project, else "Project".
    QString projectName(const QString& projectID) const;
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

    void setView(const QString& view);
    void setSearch(const QString& search);

    // The task that follows the token: the connection, unless it was loaded for this token.
    QCoro::Task<> onTokenTask(CancellationToken cancel);
    // The task that follows the load key: the first page, a search after a pause of its own.
    QCoro::Task<> onKeyTask(CancellationToken cancel);
    QCoro::Task<> loadConnection(CancellationToken cancel = {});
    // `expectedConnection` ties the catalog to one connection load; none takes the current one.
    QCoro::Task<> loadCatalog(std::optional<qint64> expectedConnection, CancellationToken cancel = {});
    QCoro::Task<> loadTasks(bool more, CancellationToken cancel = {});
    QCoro::Task<> retryLoad();
    void resetForAccountChange();

    static constexpr std::chrono::milliseconds searchPause{250};
    static constexpr const char* catalogFailed = "Couldn’t load projects and filters.";

private:
    void clearTasks();
    // A page that came for `key`, the first (`more` false) or a further one sent with the cursor `sent`.
    void showPage(NativeTodoistPage& page, bool more, const std::optional<QString>& sent, const QString& key);

    ConnectionsClient& connections_;
    TodoistClient& todoist_;
    NotesTokenSource tokens_;
    Clock& clock_;
    std::optional<ServiceConnection> connection_;
    std::optional<QString> connectionOwner_;
    std::optional<NativeTodoistCatalog> catalog_;
    std::vector<NativeTodoistTask> tasks_;
    QHash<QString, int> positions_; // a task's id to its place in tasks_
    QString view_ = QStringLiteral("today");
    QString search_;
    std::optional<QString> cursor_;
    QSet<QString> consumedCursors_;
    bool more_ = false;
    QString loadedKey_;
    // The tasks, the connection and the catalog are read each on their own; a connection load makes
    // the other two stale.
    StoreRead read_{this};
    StoreRead connectionRead_{this};
    StoreRead catalogRead_{this};
    // The tasks' read as the newest connection load began, before any read of tasks followed it.
    qint64 connectionTasks_ = 0;
};

} // namespace tessary

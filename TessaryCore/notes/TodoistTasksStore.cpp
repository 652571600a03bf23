#include "TessaryCore/notes/TodoistTasksStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/notes/NotesRules.h"
#include "TessaryCore/worktools/WorkToolRules.h"

namespace tessary {

TodoistTasksStore::TodoistTasksStore(ConnectionsClient& connections, TodoistClient& todoist, NotesTokenSource tokens,
                                     Clock& clock, QObject* parent)
    : RowsNotifier(parent), connections_(connections), todoist_(todoist), tokens_(std::move(tokens)), clock_(clock)
{
    read_.account(tokens_);
    connectionRead_.account(tokens_);
    // The catalog belongs to the connection load it followed; its failure stays shown until it answers.
    catalogRead_
        .account([this]() -> std::optional<QString> {
            const std::optional<QString> token = tokens_();
            if (!token)
                return std::nullopt;
            // With token "t" and connection generation 3 the account is "t", a line break and "3".
            // The next connection load changes the number, so a catalog asked for under the old
            // one no longer matches.
            return *token + u'\n' + QString::number(connectionRead_.generation().value());
        })
        .keepErrorUntilAnswered();
}

QString TodoistTasksStore::loadKey() const
{
    // Token "t", view "today" and search "milk" give "t:today:milk". Even with all three empty the
    // two colons remain, so a cleared loadedKey_ can never equal a key and loaded() is then false.
    return tokens_().value_or(QString()) + u':' + view_ + u':' + search_;
}

QString TodoistTasksStore::projectName(const QString& projectID) const
{
    if (catalog_)
        for (const auto& project : catalog_->projects)
            if (project.id == projectID)
                return project.name;
    return QStringLiteral("Project");
}

QString TodoistTasksStore::viewTitle() const
{
    if (view_ == u"today")
        return QStringLiteral("Today");
    if (view_ == u"all")
        return QStringLiteral("All tasks");
    // "project:" is eight characters long, so mid(8) of "project:42" is the id "42". Before the
    // catalog arrives the title is the general name projectName() falls back to.
    if (view_.startsWith(u"project:"))
        return projectName(view_.mid(8));
    if (catalog_)
        for (const auto& filter : catalog_->filters)
            if (QStringLiteral("filter:") + filter.id == view_)
                return filter.name;
    return QStringLiteral("Tasks");
}

std::optional<MiniAppLoadVisit::Outcome> TodoistTasksStore::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    // The order of the checks decides which outcome wins: a connection known to be unusable hides
    // failures, and a failure of the tasks hides one of the catalog.
    if (loading())
        return std::nullopt;
    if (connection_ && !connection_->isConnected())
        return O::accessRequired;
    const bool isLoaded = loaded();
    if (error())
        return isLoaded ? O::partial : O::error;
    // A failed catalog alone does not settle the visit. Until the tasks for the present key are
    // in, there is no outcome yet.
    if (catalogError())
        return isLoaded ? std::optional(O::partial) : std::nullopt;
    if (isLoaded)
        return tasks_.empty() ? O::empty : O::ready;
    return std::nullopt;
}

void TodoistTasksStore::setView(const QString& view)
{
    // The view is part of loadKey(), so a new one makes loaded() false at once, while the old
    // tasks stay in place until showPage() replaces them.
    assign(view_, view);
}

void TodoistTasksStore::setSearch(const QString& search)
{
    assign(search_, search);
}

void TodoistTasksStore::clearTasks()
{
    // positions_ holds indexes into tasks_, so the two must be emptied together; an index left
    // behind would point past the end of the vector.
    tasks_.clear();
    positions_.clear();
    emit rowsChanged({{RowChange::Kind::reset, 0, 0}});
}

QCoro::Task<> TodoistTasksStore::onTokenTask(CancellationToken cancel)
{
    // Two empty optionals are equal as well, so being signed out with nothing loaded asks for
    // nothing.
    if (connectionOwner_ == tokens_())
        co_return;
    auto loading = loadConnection(std::move(cancel));
    co_await std::move(loading);
}

QCoro::Task<> TodoistTasksStore::onKeyTask(CancellationToken cancel)
{
    if (loaded())
        co_return;
    // A search waits 250 ms first. If the task is cancelled during the pause, as when more is
    // typed, no request goes out for the half-typed text.
    if (!search_.isEmpty()) {
        auto pause = clock_.sleep(searchPause, cancel);
        if (!co_await guardedAwait(this, std::move(pause), cancel))
            co_return;
    }
    auto loading = loadTasks(false, std::move(cancel));
    co_await std::move(loading);
}

QCoro::Task<> TodoistTasksStore::loadConnection(CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    read_.reset();
    // Read after the reset, so it names the generation the reset left behind. loading() counts the
    // connection's read only while this number is current, which ends once loadTasks() starts a
    // read of its own.
    connectionTasks_ = read_.generation().value();
    // With a usable connection, the catalog and the first page follow side by side.
    auto steps = [this, token = *token, cancel](StoreRead::Wanted wanted) -> QCoro::Task<> {
        auto checking = connections_.serviceConnection(QStringLiteral("todoist"), token);
        ServiceConnection connection = co_await std::move(checking);
        // Must stay between the await and the first write below, or the answer of a superseded
        // load could overwrite the newer connection.
        wanted.orStop();
        const bool usable = connection.isConnected();
        connection_ = std::move(connection);
        // The owner is stored for an unusable connection too, so onTokenTask() does not ask again
        // for the same token. Both fields have to be set before loadTasks(), which checks them.
        connectionOwner_ = token;
        emit changed();
        if (!usable) {
            clearTasks();
            catalog_.reset();
            co_return;
        }
        // A QCoro task starts running when it is called, so both requests are under way before the
        // first co_await; the awaits only wait for them to finish.
        auto catalog = loadCatalog(connectionRead_.generation().value(), cancel);
        auto first = loadTasks(false, cancel);
        co_await std::move(first);
        co_await std::move(catalog);
    };
    auto fail = [](const std::exception_ptr& failure) {
        return readerFailureMessage(failure, QStringLiteral("Todoist"));
    };
    // The steps store their own results as they go, which leaves nothing for the apply callback to
    // do.
    co_await connectionRead_.run(
        std::move(steps), std::move(cancel), [] {}, std::move(fail));
}

QCoro::Task<> TodoistTasksStore::loadCatalog(std::optional<qint64> expectedConnection, CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    // A catalog tied to connection load 4 is not requested once load 5 has begun. Without an
    // expected number the current one is compared with itself and passes.
    const qint64 e = expectedConnection.value_or(connectionRead_.generation().value());
    if (!connectionRead_.generation().isCurrent(e) || cancel.isCancelled())
        co_return;
    auto request = todoist_.todoistCatalog(*token);
    // Nothing of the catalog is shown without a usable connection.
    auto apply = [this](NativeTodoistCatalog& catalog) {
        // Asked again on arrival, because the tasks' read may have found the access revoked
        // meanwhile and already dropped the catalog.
        if (connected())
            catalog_ = std::move(catalog);
    };
    auto fail = [this](const std::exception_ptr&) -> std::optional<QString> {
        if (!connected())
            return std::nullopt;
        return QString::fromUtf8(catalogFailed);
    };
    co_await catalogRead_.run(std::move(request), std::move(cancel), std::move(apply), std::move(fail));
}

QCoro::Task<> TodoistTasksStore::loadTasks(bool more, CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token || connectionOwner_ != token || !connected() || cancel.isCancelled())
        co_return;
    if (more) {
        // A further page needs a finished first page of the same key and a cursor not yet used.
        // This also keeps two further pages from running at once with the same cursor.
        if (loading() || !more_ || loadedKey_ != loadKey() || (cursor_ && consumedCursors_.contains(*cursor_)))
            co_return;
    } else {
        // Cursors belong to one run through the list, so a first page starts their record afresh.
        consumedCursors_.clear();
    }
    // The callbacks below hold key and sent by reference. Both live in this coroutine's frame,
    // which lasts until the awaited run has ended.
    const QString key = loadKey();
    const std::optional<QString> sent = more ? cursor_ : std::nullopt;
    // The tasks read again stand in for what the connection's failure said.
    connectionRead_.setError(std::nullopt);
    auto request = todoist_.todoistTasks(view_, search_, sent, *token);
    // A view or a search chosen while the page was on its way makes it another list's.
    auto apply = [this, more, &sent, &key](NativeTodoistPage& page) {
        if (loadKey() == key)
            showPage(page, more, sent, key);
    };
    auto fail = [this, &key](const std::exception_ptr& failure) -> std::optional<QString> {
        if (loadKey() != key)
            return std::nullopt;
        // Revoked access turns the stored connection into one that needs reconnecting, so
        // outcome() reports accessRequired and the tasks and catalog of the lost access disappear.
        if (accessRevoked(failure)) {
            clearTasks();
            catalog_.reset();
            connection_ = ServiceConnection::withStatus(QStringLiteral("reconnect_required"));
        }
        return readerFailureMessage(failure, QStringLiteral("tasks"));
    };
    co_await read_.run(std::move(request), std::move(cancel), std::move(apply), std::move(fail));
}

void TodoistTasksStore::showPage(NativeTodoistPage& page, bool more, const std::optional<QString>& sent,
                                 const QString& key)
{
    if (!more) {
        tasks_.clear();
        positions_.clear();
    }
    // For a first page this is 0, as the list was just emptied; for a further page it marks where
    // the new rows begin.
    const size_t before = tasks_.size();
    std::vector<int> replaced;
    for (NativeTodoistTask& task : page.tasks) {
        const auto found = positions_.constFind(task.id);
        if (found != positions_.cend()) {
            tasks_[size_t(*found)] = std::move(task);
            // Only rows that existed before this page are reported as changed. With three tasks
            // held, a page of the task at index 1 and a new task sent twice gives one change at 1
            // and one insertion at 3; the second copy merely overwrites row 3.
            if (*found < int(before))
                replaced.push_back(*found);
        } else {
            positions_.insert(task.id, int(tasks_.size()));
            tasks_.push_back(std::move(task));
        }
    }
    // Recorded before more_ is worked out, so a page that hands back the very cursor it was asked
    // with ends the paging.
    if (sent)
        consumedCursors_.insert(*sent);
    cursor_ = page.nextCursor;
    // A page that adds no new task also ends the paging, even when it claims there is more, so
    // scrolling cannot loop over repeated tasks.
    more_ = page.hasMore && tasks_.size() > before && cursor_ && !cursor_->isEmpty()
            && !consumedCursors_.contains(*cursor_);
    // Set before the rows are announced, so that a listener asking loaded() gets the answer for
    // the new list.
    loadedKey_ = key;
    std::vector<RowChange> changes;
    if (!more) {
        changes.push_back({RowChange::Kind::reset, 0, qsizetype(tasks_.size())});
    } else {
        // Changes come before the insertion, and their indexes stay valid because a further page
        // never removes or moves a row.
        for (const int index : replaced)
            changes.push_back({RowChange::Kind::changed, index, 1});
        if (tasks_.size() > before)
            changes.push_back({RowChange::Kind::inserted, qsizetype(before), qsizetype(tasks_.size() - before)});
    }
    if (!changes.empty())
        emit rowsChanged(changes);
}

QCoro::Task<> TodoistTasksStore::retryLoad()
{
    // A stored connection is not checked again; only the first page is read. Without one, the
    // connection load brings the first page with it.
    if (connection_) {
        auto loading = loadTasks(false);
        co_await std::move(loading);
    } else {
        auto loading = loadConnection();
        co_await std::move(loading);
    }
}

void TodoistTasksStore::resetForAccountChange()
{
    // The reads are reset before the data, so that an answer still on its way for the previous
    // account has no current read to land in.
    read_.reset();
    connectionRead_.reset();
    catalogRead_.reset();
    connection_.reset();
    connectionOwner_.reset();
    catalog_.reset();
    cursor_.reset();
    loadedKey_.clear();
    search_.clear();
    view_ = QStringLiteral("today");
    more_ = false;
    // Comes after the other fields, so listeners to the row reset already see the default view, an
    // empty search and no connection.
    clearTasks();
    emit changed();
}

} // namespace tessary

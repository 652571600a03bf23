#include "TessaryCore/notes/TodoistTasksStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/notes/NotesRules.h"
#include "TessaryCore/worktools/WorkToolRules.h"

namespace tessary {

TodoistTasksStore::TodoistTasksStore(ConnectionsClient& connections, TodoistClient& todoist, NotesTokenSource tokens,
                                     Clock& clock, QObject* parent)
    : RowsNotifier(parent), connections_(connections), todoist_(todoist), tokens_(std::move(tokens)), clock_(clock)
{
}

QString TodoistTasksStore::loadKey() const
{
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
    if (loading_)
        return std::nullopt;
    if (connection_ && !connection_->isConnected())
        return O::accessRequired;
    const bool isLoaded = loaded();
    if (error_)
        return isLoaded ? O::partial : O::error;
    if (catalogError_)
        return isLoaded ? std::optional(O::partial) : std::nullopt;
    if (isLoaded)
        return tasks_.empty() ? O::empty : O::ready;
    return std::nullopt;
}

void TodoistTasksStore::setView(const QString& view)
{
    assign(view_, view);
}

void TodoistTasksStore::setSearch(const QString& search)
{
    assign(search_, search);
}

void TodoistTasksStore::clearTasks()
{
    tasks_.clear();
    positions_.clear();
    emit rowsChanged({{RowChange::Kind::reset, 0, 0}});
}

QCoro::Task<> TodoistTasksStore::onTokenTask(CancellationToken cancel)
{
    if (connectionOwner_ == tokens_())
        co_return;
    auto loading = loadConnection(std::move(cancel));
    co_await std::move(loading);
}

QCoro::Task<> TodoistTasksStore::onKeyTask(CancellationToken cancel)
{
    if (loaded())
        co_return;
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
    const qint64 c = connectionRequestID_.advance();
    const qint64 r = requestID_.advance();
    catalogRequestID_.advance();
    auto guard = GenerationGuard(this, {&connectionRequestID_}).account(tokens_).cancelledBy(cancel);
    loading_ = true;
    error_.reset();
    emit changed();

    auto checking = connections_.serviceConnection(QStringLiteral("todoist"), *token);
    auto answer = co_await guardedAwait(std::move(guard), std::move(checking));
    if (!answer.ownerAlive())
        co_return;
    if (answer.failed()) {
        error_ = readerFailureMessage(answer.failure(), QStringLiteral("Todoist"));
    } else if (answer) {
        const bool usable = answer->isConnected();
        connection_ = std::move(*answer);
        connectionOwner_ = token;
        emit changed();
        if (usable) {
            auto catalog = loadCatalog(c, cancel);
            auto first = loadTasks(false, cancel);
            co_await guardedAwait(this, std::move(first));
            auto both = co_await guardedAwait(this, std::move(catalog));
            if (!both.ownerAlive())
                co_return;
        } else {
            clearTasks();
            catalog_.reset();
        }
    }
    if (connectionRequestID_.isCurrent(c) && requestID_.isCurrent(r))
        loading_ = false;
    emit changed();
}

QCoro::Task<> TodoistTasksStore::loadCatalog(std::optional<qint64> expectedConnection, CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    const qint64 e = expectedConnection.value_or(connectionRequestID_.value());
    if (!connectionRequestID_.isCurrent(e) || cancel.isCancelled())
        co_return;
    catalogRequestID_.advance();
    auto guard = GenerationGuard(this, {&catalogRequestID_, &connectionRequestID_})
                     .account(tokens_)
                     .cancelledBy(std::move(cancel));
    auto request = todoist_.todoistCatalog(*token);
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    if (!answer || !connected())
        co_return;
    if (answer.failed()) {
        catalogError_ = QString::fromUtf8(catalogFailed);
    } else {
        catalog_ = std::move(*answer);
        catalogError_.reset();
    }
    emit changed();
}

QCoro::Task<> TodoistTasksStore::loadTasks(bool more, CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token || connectionOwner_ != token || !connected() || cancel.isCancelled())
        co_return;
    if (more) {
        if (loading_ || !more_ || loadedKey_ != loadKey() || (cursor_ && consumedCursors_.contains(*cursor_)))
            co_return;
    } else {
        consumedCursors_.clear();
    }
    requestID_.advance();
    const QString key = loadKey();
    const std::optional<QString> sent = more ? cursor_ : std::nullopt;
    auto guard = GenerationGuard(this, {&requestID_}).account(tokens_).cancelledBy(std::move(cancel));
    loading_ = true;
    error_.reset();
    emit changed();

    auto request = todoist_.todoistTasks(view_, search_, sent, *token);
    auto page = co_await guardedAwait(std::move(guard), std::move(request));
    if (!page.ownerAlive())
        co_return;
    // A view or a search chosen while the page was on its way makes it another list's.
    if (page && loadKey() == key) {
        if (!page.failed()) {
            if (!more) {
                tasks_.clear();
                positions_.clear();
            }
            const size_t before = tasks_.size();
            std::vector<int> replaced;
            for (NativeTodoistTask& task : page->tasks) {
                const auto found = positions_.constFind(task.id);
                if (found != positions_.cend()) {
                    tasks_[size_t(*found)] = std::move(task);
                    if (*found < int(before))
                        replaced.push_back(*found);
                } else {
                    positions_.insert(task.id, int(tasks_.size()));
                    tasks_.push_back(std::move(task));
                }
            }
            if (sent)
                consumedCursors_.insert(*sent);
            cursor_ = page->nextCursor;
            more_ = page->hasMore && tasks_.size() > before && cursor_ && !cursor_->isEmpty()
                    && !consumedCursors_.contains(*cursor_);
            loadedKey_ = key;
            std::vector<RowChange> changes;
            if (!more) {
                changes.push_back({RowChange::Kind::reset, 0, qsizetype(tasks_.size())});
            } else {
                for (const int index : replaced)
                    changes.push_back({RowChange::Kind::changed, index, 1});
                if (tasks_.size() > before)
                    changes.push_back(
                        {RowChange::Kind::inserted, qsizetype(before), qsizetype(tasks_.size() - before)});
            }
            if (!changes.empty())
                emit rowsChanged(changes);
        } else {
            if (accessRevoked(page.failure())) {
                clearTasks();
                catalog_.reset();
                connection_ = ServiceConnection::withStatus(QStringLiteral("reconnect_required"));
            }
            error_ = readerFailureMessage(page.failure(), QStringLiteral("tasks"));
        }
    }
    if (page.owns())
        loading_ = false;
    emit changed();
}

QCoro::Task<> TodoistTasksStore::retryLoad()
{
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
    requestID_.advance();
    connectionRequestID_.advance();
    catalogRequestID_.advance();
    connection_.reset();
    connectionOwner_.reset();
    catalog_.reset();
    cursor_.reset();
    error_.reset();
    catalogError_.reset();
    loadedKey_.clear();
    search_.clear();
    view_ = QStringLiteral("today");
    more_ = false;
    loading_ = false;
    clearTasks();
    emit changed();
}

} // namespace tessary

#include "TessaryCore/google/GoogleTaskStores.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"

namespace tessary {

using P = GoogleCommunicationPresentation;
using Status = NativeGoogleTask::Status;

bool NativeOrderedIDs::append(const QString& id)
{
    if (m_seen.contains(id))
        return false;
    m_seen.insert(id);
    m_ids.push_back(id);
    return true;
}

void NativeOrderedIDs::clear()
{
    m_ids.clear();
    m_seen.clear();
}

namespace {

bool holds(const std::function<std::optional<QString>()>& tokens, const QString& token)
{
    const auto now = tokens();
    return now && *now == token;
}

} // namespace

// ---- paging ----

GoogleTaskPagedStore::GoogleTaskPagedStore(QString token, TokenSource tokens, QObject* parent)
    : RowsNotifier(parent), m_token(std::move(token)), m_tokens(std::move(tokens))
{
}

bool GoogleTaskPagedStore::sessionHolds() const
{
    return holds(m_tokens, m_token);
}

QCoro::Task<> GoogleTaskPagedStore::loadIfNeeded(CancellationToken cancel)
{
    if (m_loaded)
        co_return;
    co_await load(false, std::move(cancel));
}

std::optional<GoogleTaskPagedStore::Start> GoogleTaskPagedStore::start(bool more, CancellationToken cancel)
{
    if (!sessionHolds())
        return std::nullopt;
    auto pageToken = m_paging.start(more, m_loading);
    if (!pageToken)
        return std::nullopt;
    const qint64 request = m_request.advance();
    Start started{std::move(*pageToken), request,
                  GenerationGuard(this, {&m_request}).account(m_tokens).cancelledBy(std::move(cancel))};
    m_loading = true;
    m_error = false;
    emit changed();
    return started;
}

void GoogleTaskPagedStore::pageApplied(const Start& started, const std::optional<QString>& offered, qsizetype before,
                                       qsizetype after)
{
    m_paging.applied(started.pageToken, offered, before, after);
    m_loaded = true;
}

void GoogleTaskPagedStore::finish(const Start& started)
{
    if (m_request.isCurrent(started.request))
        m_loading = false;
    emit changed();
}

// ---- task lists ----

GoogleTaskListsStore::GoogleTaskListsStore(GoogleCommunicationClient& client, QString token, TokenSource tokens,
                                           QObject* parent)
    : GoogleTaskPagedStore(std::move(token), std::move(tokens), parent), m_client(client)
{
}

std::optional<NativeGoogleTaskList> GoogleTaskListsStore::selected() const
{
    if (!m_selected)
        return std::nullopt;
    for (const auto& list : m_lists)
        if (list.id == *m_selected)
            return list;
    return std::nullopt;
}

void GoogleTaskListsStore::select(const QString& id)
{
    assign(m_selected, std::optional<QString>(id));
}

QCoro::Task<> GoogleTaskListsStore::load(bool more, CancellationToken cancel)
{
    const auto started = start(more, std::move(cancel));
    if (!started)
        co_return;
    auto request = m_client.googleTaskLists(started->pageToken, m_token);
    auto page = co_await guardedAwait(started->guard, std::move(request));
    if (!page.ownerAlive())
        co_return;
    if (page) {
        if (page.failed()) {
            m_error = true;
        } else {
            if (!more) {
                m_lists.clear();
                m_ids.clear();
            }
            const qsizetype before = m_ids.size();
            if (page->items)
                for (auto& list : *page->items)
                    if (m_ids.append(list.id))
                        m_lists.push_back(std::move(list));
            pageApplied(*started, page->nextPageToken, before, m_ids.size());
            if (!m_selected || !m_ids.contains(*m_selected))
                m_selected = m_lists.empty() ? std::nullopt : std::optional<QString>(m_lists.front().id);
            using Kind = RowChange::Kind;
            if (more)
                emit rowsChanged({{Kind::inserted, before, m_ids.size() - before}});
            else
                emit rowsChanged({{Kind::reset, 0, m_ids.size()}});
        }
    }
    finish(*started);
}

QString GoogleTaskListsStore::headerTitle() const
{
    const auto list = selected();
    return list ? list->title : QStringLiteral("Task lists");
}

QString GoogleTaskListsStore::headerValue() const
{
    const auto list = selected();
    return list ? list->title : QStringLiteral("Choose a list");
}

std::optional<MiniAppLoadVisit::Outcome> GoogleTaskListsStore::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    if (m_loading)
        return std::nullopt;
    if (m_error)
        return m_loaded ? O::partial : O::error;
    if (m_loaded && m_lists.empty())
        return O::empty;
    return std::nullopt;
}

// ---- the tasks of one list ----

GoogleTaskCollectionStore::GoogleTaskCollectionStore(GoogleCommunicationClient& client, NativeGoogleTaskList list,
                                                     QString token, TokenSource tokens, QObject* parent)
    : GoogleTaskPagedStore(std::move(token), std::move(tokens), parent), m_client(client), m_list(std::move(list)),
      m_controls(client)
{
    // A change made on a task's page redraws its row.
    m_controls.setOnCreated([this](const Control& made) {
        NativeGoogleTaskControl* control = made.get();
        connect(control, &ChangeNotifier::changed, this, [this, control] { emit taskChanged(control); });
        connect(control, &ChangeNotifier::changed, this, &ChangeNotifier::changed);
    });
}

void GoogleTaskCollectionStore::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit tasksReset();
    emit changed();
}

void GoogleTaskCollectionStore::setShowCompleted(bool show)
{
    assign(m_showCompleted, show);
}

GoogleTaskCollectionStore::Control GoogleTaskCollectionStore::control(const NativeGoogleTask& task)
{
    return m_controls.control(task);
}

bool GoogleTaskCollectionStore::matchesQuery(const NativeGoogleTask& task) const
{
    if (m_query.isEmpty())
        return true;
    const QString text = task.title.value_or(QString()) + u' ' + task.notes.value_or(QString());
    return text.contains(m_query, Qt::CaseInsensitive);
}

std::vector<GoogleTaskCollectionStore::Control> GoogleTaskCollectionStore::visibleControls() const
{
    std::vector<Control> out;
    out.reserve(m_ids.ids().size());
    for (const QString& id : m_ids.ids())
        if (Control c = m_controls.find(id); c && matchesQuery(c->task()))
            out.push_back(std::move(c));
    return out;
}

GoogleTaskCollectionStore::Groups GoogleTaskCollectionStore::groups() const
{
    Groups out;
    for (auto& c : visibleControls())
        (c->task().status == Status::completed ? out.completed : out.open).push_back(std::move(c));
    return out;
}

QCoro::Task<> GoogleTaskCollectionStore::load(bool more, CancellationToken cancel)
{
    const qint64 moment = NativeGoogleTaskControl::moment();
    const auto started = start(more, std::move(cancel));
    if (!started)
        co_return;
    auto request = m_client.googleTasks(m_list.id, started->pageToken, m_token);
    auto page = co_await guardedAwait(started->guard, std::move(request));
    if (!page.ownerAlive())
        co_return;
    if (page) {
        if (page.failed()) {
            m_error = true;
        } else {
            const std::vector<NativeGoogleTask> items = page->items.value_or(std::vector<NativeGoogleTask>{});
            {
                // Rows redraw once for the whole page, not once per task it touches.
                const QSignalBlocker quiet(this);
                m_controls.applyFetchedSince(items, moment);
            }
            if (!more)
                m_ids.clear();
            const qsizetype before = m_ids.size();
            for (const auto& task : items)
                if (!m_ids.append(task.id) && more)
                    emit taskChanged(m_controls.find(task.id).get()); // listed already: its row may show the new copy
            pageApplied(*started, page->nextPageToken, before, m_ids.size());
            if (more)
                emit tasksAppended(before);
            else
                emit tasksReset();
        }
    }
    finish(*started);
}

QString GoogleTaskCollectionStore::noticeTitle() const
{
    return m_ids.size() ? QStringLiteral("Tasks couldn’t refresh") : QStringLiteral("Tasks couldn’t load");
}

QString GoogleTaskCollectionStore::noticeMessage() const
{
    return m_ids.size() ? QStringLiteral("Previously loaded tasks remain available.")
                        : QStringLiteral("Check your connection and try again.");
}

bool GoogleTaskCollectionStore::showsEmpty(const Groups& groups) const
{
    return groups.open.empty() && groups.completed.empty() && !m_loading && !m_error;
}

QString GoogleTaskCollectionStore::emptyTitle() const
{
    return next() ? QStringLiteral("No matches among loaded tasks") : QStringLiteral("No matching tasks");
}

QString GoogleTaskCollectionStore::completedLabel(qsizetype count)
{
    return QStringLiteral("Completed (") + QString::number(count) + u')';
}

std::optional<MiniAppLoadVisit::Outcome> GoogleTaskCollectionStore::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    if (m_loading)
        return std::nullopt;
    if (m_error)
        return m_loaded ? O::partial : O::error;
    if (m_loaded)
        return m_ids.size() ? O::ready : O::empty;
    return std::nullopt;
}

// ---- one task's page ----

GoogleTaskDetailStore::GoogleTaskDetailStore(GoogleCommunicationClient& client, QString listID, Control control,
                                             QString token, TokenSource tokens, DeviceCalendar device, QObject* parent)
    : ChangeNotifier(parent), m_client(client), m_listID(std::move(listID)), m_control(std::move(control)),
      m_token(std::move(token)), m_tokens(std::move(tokens)), m_device(std::move(device))
{
    connect(m_control.get(), &ChangeNotifier::changed, this, &ChangeNotifier::changed);
}

bool GoogleTaskDetailStore::sessionHolds() const
{
    return holds(m_tokens, m_token);
}

QCoro::Task<> GoogleTaskDetailStore::refresh(CancellationToken cancel)
{
    if (m_control->busy())
        co_return;
    const qint64 revision = m_control->revision();
    const Control control = m_control;
    if (!sessionHolds())
        co_return;
    m_request.advance();
    auto guard = GenerationGuard(this, {&m_request}).account(m_tokens).cancelledBy(std::move(cancel));
    auto request = m_client.googleTask(m_listID, control->task().id, m_token);
    auto read = co_await guardedAwait(std::move(guard), std::move(request));
    if (!read)
        co_return;
    if (read.failed()) {
        assign(m_error, true);
        co_return;
    }
    // A change or check begun meanwhile wins over this copy; the error stays as it was then.
    if (control->acceptFetched(*read, revision))
        assign(m_error, false);
}

QCoro::Task<> GoogleTaskDetailStore::changeStatus()
{
    if (!sessionHolds())
        co_return;
    const Control control = m_control;
    co_await control->toggleCompletion(m_listID, m_token);
}

QCoro::Task<> GoogleTaskDetailStore::checkStatus()
{
    if (!sessionHolds())
        co_return;
    const Control control = m_control;
    co_await control->checkStatus(m_listID, m_token);
}

QuibbHandoff GoogleTaskDetailStore::handoff() const
{
    const NativeGoogleTask& task = m_control->task();
    QuibbHandoff h;
    h.question = QStringLiteral("Help me with this Google Task.");
    h.title = task.title.value_or(QStringLiteral("Google Task"));
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::tasks;
    source.id = task.id;
    source.listID = m_listID;
    h.source = std::move(source);
    h.behavior = QuibbHandoff::Behavior::holdQuestion;
    return h;
}

QString GoogleTaskDetailStore::title() const
{
    return m_control->task().title.value_or(QStringLiteral("Untitled task"));
}

QString GoogleTaskDetailStore::stateText() const
{
    return m_control->task().status == Status::completed ? QStringLiteral("Completed") : QStringLiteral("To do");
}

std::optional<QString> GoogleTaskDetailStore::scheduledDate() const
{
    return P::dayLabel(m_control->task().due, m_device);
}

std::optional<QString> GoogleTaskDetailStore::completedDate() const
{
    const auto at = P::instant(m_control->task().completed);
    if (!at)
        return std::nullopt;
    return formatMediumDate(*at, m_device.zone, m_device.locale);
}

QString GoogleTaskDetailStore::statusButtonTitle() const
{
    if (m_control->busy())
        return QStringLiteral("Updating…");
    return m_control->task().status == Status::completed ? QStringLiteral("Reopen task")
                                                         : QStringLiteral("Complete task");
}

bool GoogleTaskDetailStore::statusButtonEnabled() const
{
    return !m_control->busy() && !m_control->uncertain() && !m_error;
}

QString GoogleTaskDetailStore::checkButtonTitle() const
{
    return m_control->busy() ? QStringLiteral("Checking…") : QStringLiteral("Check status");
}

// ---- the parent's page ----

GoogleParentTaskStore::GoogleParentTaskStore(GoogleCommunicationClient& client, QString listID, QString id,
                                             QString token, TokenSource tokens, ControlFor controlFor, QObject* parent)
    : ChangeNotifier(parent), m_client(client), m_listID(std::move(listID)), m_id(std::move(id)),
      m_token(std::move(token)), m_tokens(std::move(tokens)), m_controlFor(std::move(controlFor))
{
}

QCoro::Task<> GoogleParentTaskStore::load(CancellationToken cancel)
{
    if (!holds(m_tokens, m_token))
        co_return;
    m_request.advance();
    auto guard = GenerationGuard(this, {&m_request}).account(m_tokens).cancelledBy(std::move(cancel));
    auto request = m_client.googleTask(m_listID, m_id, m_token);
    auto read = co_await guardedAwait(std::move(guard), std::move(request));
    if (!read)
        co_return;
    if (read.failed())
        m_error = true;
    else
        m_control = m_controlFor(*read);
    emit changed();
}

} // namespace tessary

#include "TessaryCore/google/GoogleTaskStores.h"

#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace tessary {

using P = GoogleCommunicationPresentation;
using Status = NativeGoogleTask::Status;

bool NativeOrderedIDs::append(const QString& id)
{
    // One look-up: a new id grows the hash.
    const qsizetype count = m_places.size();
    qsizetype& place = m_places[id];
    if (m_places.size() == count)
        return false;
    place = qsizetype(m_ids.size());
    m_ids.push_back(id);
    return true;
}

void NativeOrderedIDs::clear()
{
    m_ids.clear();
    m_places.clear();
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
    // A failure shows as a flag, without words of its own.
    m_read.account(m_tokens).onFailure(QString());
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

void GoogleTaskPagedStore::pageApplied(const std::optional<QString>& pageToken, const std::optional<QString>& offered,
                                       qsizetype before, qsizetype after)
{
    m_paging.applied(pageToken, offered, before, after);
    m_loaded = true;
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
    co_await readPage(
        more, std::move(cancel),
        [this](const std::optional<QString>& pageToken) { return m_client.googleTaskLists(pageToken, m_token); },
        [&](NativeGoogleTaskPage<NativeGoogleTaskList>& page, const std::optional<QString>& pageToken) {
            if (!more) {
                m_lists.clear();
                m_ids.clear();
            }
            const qsizetype before = m_ids.size();
            if (page.items)
                for (auto& list : *page.items)
                    if (m_ids.append(list.id))
                        m_lists.push_back(std::move(list));
            pageApplied(pageToken, page.nextPageToken, before, m_ids.size());
            if (!m_selected || !m_ids.contains(*m_selected))
                m_selected = m_lists.empty() ? std::nullopt : std::optional<QString>(m_lists.front().id);
            using Kind = RowChange::Kind;
            if (more)
                emit rowsChanged({{Kind::inserted, before, m_ids.size() - before}});
            else
                emit rowsChanged({{Kind::reset, 0, m_ids.size()}});
        });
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
    if (loading())
        return std::nullopt;
    if (error())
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
    // A change made on a task's page redraws its row, or moves it to the other part.
    m_controls.setOnCreated([this](const Control& made) {
        NativeGoogleTaskControl* control = made.get();
        connect(control, &ChangeNotifier::changed, this, [this, control] {
            if (m_applying)
                return;
            follow(*control);
            emit changed();
        });
    });
}

void GoogleTaskCollectionStore::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    rebuild();
    announce(RowChange::Kind::reset, 0, rowCount());
    emit changed();
}

void GoogleTaskCollectionStore::setShowCompleted(bool show)
{
    if (m_showCompleted == show)
        return;
    m_showCompleted = show;
    if (!m_completed.empty()) {
        announce(show ? RowChange::Kind::inserted : RowChange::Kind::removed, firstCompletedRow(), completedCount());
        announce(RowChange::Kind::changed, groupRow(), 1);
    }
    emit changed();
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

GoogleTaskCollectionStore::Groups GoogleTaskCollectionStore::groups() const
{
    Groups out;
    out.open.reserve(m_open.size());
    out.completed.reserve(m_completed.size());
    for (const Shown& s : m_open)
        out.open.push_back(s.control);
    for (const Shown& s : m_completed)
        out.completed.push_back(s.control);
    return out;
}

qsizetype GoogleTaskCollectionStore::rowCount() const
{
    if (m_completed.empty())
        return qsizetype(m_open.size());
    return firstCompletedRow() + (m_showCompleted ? completedCount() : 0);
}

GoogleTaskCollectionStore::Control GoogleTaskCollectionStore::taskAt(qsizetype row) const
{
    if (row < 0 || row >= rowCount() || isGroupRow(row))
        return nullptr;
    if (row < groupRow())
        return m_open[size_t(row)].control;
    return m_completed[size_t(row - firstCompletedRow())].control;
}

qsizetype GoogleTaskCollectionStore::rowOf(const QString& id) const
{
    const qsizetype place = m_ids.indexOf(id);
    if (place < 0)
        return -1;
    if (const auto [at, found] = locate(m_open, place); found)
        return at;
    if (const auto [at, found] = locate(m_completed, place); found && m_showCompleted)
        return firstCompletedRow() + at;
    return -1;
}

GoogleTaskCollectionStore::Part* GoogleTaskCollectionStore::partFor(const NativeGoogleTask& task)
{
    if (!matchesQuery(task))
        return nullptr;
    return task.status == Status::completed ? &m_completed : &m_open;
}

std::pair<qsizetype, bool> GoogleTaskCollectionStore::locate(const Part& part, qsizetype place)
{
    const auto at =
        std::lower_bound(part.begin(), part.end(), place, [](const Shown& s, qsizetype p) { return s.place < p; });
    return {qsizetype(at - part.begin()), at != part.end() && at->place == place};
}

void GoogleTaskCollectionStore::collect(qsizetype first)
{
    const auto& ids = m_ids.ids();
    for (auto place = first; place < qsizetype(ids.size()); ++place) {
        Control c = m_controls.find(ids[size_t(place)]);
        if (!c)
            continue;
        if (Part* part = partFor(c->task()))
            part->push_back({place, std::move(c)});
    }
}

void GoogleTaskCollectionStore::rebuild()
{
    m_open.clear();
    m_completed.clear();
    collect(0);
}

void GoogleTaskCollectionStore::announce(RowChange::Kind kind, qsizetype first, qsizetype count)
{
    emit rowsChanged({RowChange{kind, first, count}});
}

void GoogleTaskCollectionStore::remove(Part& part, qsizetype at)
{
    using Kind = RowChange::Kind;
    if (&part == &m_open) {
        m_open.erase(m_open.begin() + at);
        announce(Kind::removed, at, 1);
        return;
    }
    const qsizetype group = groupRow();
    if (m_completed.size() == 1) {
        // The last completed task takes the group's row with it.
        m_completed.clear();
        announce(Kind::removed, group, m_showCompleted ? 2 : 1);
        return;
    }
    m_completed.erase(m_completed.begin() + at);
    if (m_showCompleted)
        announce(Kind::removed, group + 1 + at, 1);
    announce(Kind::changed, group, 1);
}

void GoogleTaskCollectionStore::insert(Part& part, qsizetype at, Shown shown)
{
    using Kind = RowChange::Kind;
    if (&part == &m_open) {
        m_open.insert(m_open.begin() + at, std::move(shown));
        announce(Kind::inserted, at, 1);
        return;
    }
    const qsizetype group = groupRow();
    const bool first = m_completed.empty();
    m_completed.insert(m_completed.begin() + at, std::move(shown));
    if (first) {
        // The group's row comes with its first task.
        announce(Kind::inserted, group, m_showCompleted ? 2 : 1);
        return;
    }
    if (m_showCompleted)
        announce(Kind::inserted, group + 1 + at, 1);
    announce(Kind::changed, group, 1);
}

void GoogleTaskCollectionStore::appendFrom(qsizetype first)
{
    using Kind = RowChange::Kind;
    const auto open = qsizetype(m_open.size());
    const qsizetype completed = completedCount();
    collect(first);
    const qsizetype addedOpen = qsizetype(m_open.size()) - open;
    const qsizetype addedCompleted = completedCount() - completed;
    // One edit: the open rows go in above the group, then the completed ones at the group's end.
    std::vector<RowChange> changes;
    if (addedOpen > 0)
        changes.push_back({Kind::inserted, open, addedOpen});
    if (addedCompleted > 0) {
        const qsizetype group = groupRow();
        if (completed == 0) {
            changes.push_back({Kind::inserted, group, 1 + (m_showCompleted ? addedCompleted : 0)});
        } else {
            if (m_showCompleted)
                changes.push_back({Kind::inserted, group + 1 + completed, addedCompleted});
            changes.push_back({Kind::changed, group, 1});
        }
    }
    if (!changes.empty())
        emit rowsChanged(changes);
}

void GoogleTaskCollectionStore::follow(NativeGoogleTaskControl& control)
{
    const qsizetype place = m_ids.indexOf(control.task().id);
    if (place < 0)
        return;
    const auto [openAt, inOpen] = locate(m_open, place);
    const auto [doneAt, inDone] = locate(m_completed, place);
    Part* now = inOpen ? &m_open : inDone ? &m_completed : nullptr;
    Part* next = partFor(control.task());
    if (now == next) {
        // The usual case: the row stays where it is and redraws alone.
        if (now == &m_open)
            announce(RowChange::Kind::changed, openAt, 1);
        else if (now && m_showCompleted)
            announce(RowChange::Kind::changed, firstCompletedRow() + doneAt, 1);
        return;
    }
    if (now)
        remove(*now, now == &m_open ? openAt : doneAt);
    if (next)
        insert(*next, locate(*next, place).first, {place, control.shared_from_this()});
}

QCoro::Task<> GoogleTaskCollectionStore::load(bool more, CancellationToken cancel)
{
    const qint64 moment = NativeGoogleTaskControl::moment();
    co_await readPage(
        more, std::move(cancel),
        [this](const std::optional<QString>& pageToken) { return m_client.googleTasks(m_list.id, pageToken, m_token); },
        [&](NativeGoogleTaskPage<NativeGoogleTask>& page, const std::optional<QString>& pageToken) {
            const std::vector<NativeGoogleTask> items = page.items.value_or(std::vector<NativeGoogleTask>{});
            {
                // The rows follow once the whole page is in, not once per task it touches.
                const QScopedValueRollback applying(m_applying, true);
                m_controls.applyFetchedSince(items, moment);
            }
            if (!more)
                m_ids.clear();
            const qsizetype before = m_ids.size();
            std::vector<NativeGoogleTaskControl*> listed;
            for (const auto& task : items)
                if (!m_ids.append(task.id) && more && m_ids.indexOf(task.id) < before)
                    listed.push_back(m_controls.find(task.id).get());
            pageApplied(pageToken, page.nextPageToken, before, m_ids.size());
            if (more) {
                // Tasks listed already may show the new copy; then the page's own tasks go in at the
                // ends of their parts.
                for (NativeGoogleTaskControl* control : listed)
                    follow(*control);
                appendFrom(before);
            } else {
                rebuild();
                announce(RowChange::Kind::reset, 0, rowCount());
            }
        });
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
    return groups.open.empty() && groups.completed.empty() && !loading() && !error();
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
    if (loading())
        return std::nullopt;
    if (error())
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
    m_read.account(m_tokens);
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
    auto request = m_client.googleTask(m_listID, control->task().id, m_token);
    co_await m_read.run(
        std::move(request), std::move(cancel),
        [&](NativeGoogleTask& task) {
            // A change or check begun meanwhile wins over this copy; the error stays as it was then.
            if (control->acceptFetched(task, revision))
                m_error = false;
        },
        [this](const std::exception_ptr&) {
            m_error = true;
            return std::optional<QString>();
        });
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
    m_read.account(m_tokens);
}

QCoro::Task<> GoogleParentTaskStore::load(CancellationToken cancel)
{
    if (!holds(m_tokens, m_token))
        co_return;
    auto request = m_client.googleTask(m_listID, m_id, m_token);
    co_await m_read.run(
        std::move(request), std::move(cancel), [this](NativeGoogleTask& task) { m_control = m_controlFor(task); },
        [this](const std::exception_ptr&) {
            m_error = true;
            return std::optional<QString>();
        });
}

} // namespace tessary

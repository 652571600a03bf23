/*
 * Keeps task lists, the tasks of one list, and single tasks in step with Google Tasks. The paged
 * stores add each page's ids in fetched order, skip repeats and announce the rows that changed. In
 * a collection each task is a shared control, so a change made elsewhere reaches its row through
 * the control's signal. Rows are split into an open part and a completed part, both sorted by the
 * task's place in the fetched order, and a group row stands between them while any completed task
 * matches. The data is changed before it is announced, so a listener that reads back sees the new
 * rows.
 */
#include "TessaryCore/google/GoogleTaskStores.h"

#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace tessary {

using P = GoogleCommunicationPresentation;
using Status = NativeGoogleTask::Status;

// Appending a, b, a stores a at 0 and b at 1; the third call returns false and a keeps place 0.
// The hash and the vector must hold the same ids, because the next place is taken from the
// vector's size.
bool NativeOrderedIDs::append(const QString& id)
{
    // One look-up: a new id grows the hash.
    const qsizetype count = places_.size();
    qsizetype& place = places_[id];
    if (places_.size() == count)
        return false;
    place = qsizetype(ids_.size());
    ids_.push_back(id);
    return true;
}

// Both go together: an id left in the hash would be refused as a repeat when it is fetched again.
void NativeOrderedIDs::clear()
{
    ids_.clear();
    places_.clear();
}

namespace {

// The token source is asked on each call, so a changed account is noticed at once. Having no token
// counts as not holding.
bool holds(const std::function<std::optional<QString>()>& tokens, const QString& token)
{
    const auto now = tokens();
    return now && *now == token;
}

} // namespace

// ---- paging ----

GoogleTaskPagedStore::GoogleTaskPagedStore(QString token, TokenSource tokens, QObject* parent)
    : RowsNotifier(parent), token_(std::move(token)), tokens_(std::move(tokens))
{
    // A failure shows as a flag, without words of its own.
    read_.account(tokens_).onFailure(QString());
}

bool GoogleTaskPagedStore::sessionHolds() const
{
    return holds(tokens_, token_);
}

QCoro::Task<> GoogleTaskPagedStore::loadIfNeeded(CancellationToken cancel)
{
    // The flag is set when a page is applied, so a first load that failed is tried again on the
    // next call.
    if (loaded_)
        co_return;
    co_await load(false, std::move(cancel));
}

void GoogleTaskPagedStore::pageApplied(const std::optional<QString>& pageToken, const std::optional<QString>& offered,
                                       qsizetype before, qsizetype after)
{
    // The id counts from before and after the page tell a page that brought something new from one
    // made of repeats: 20 and 20 means nothing was added.
    paging_.applied(pageToken, offered, before, after);
    loaded_ = true;
}

// ---- task lists ----

GoogleTaskListsStore::GoogleTaskListsStore(GoogleCommunicationClient& client, QString token, TokenSource tokens,
                                           QObject* parent)
    : GoogleTaskPagedStore(std::move(token), std::move(tokens), parent), client_(client)
{
}

std::optional<NativeGoogleTaskList> GoogleTaskListsStore::selected() const
{
    if (!selected_)
        return std::nullopt;
    for (const auto& list : lists_)
        if (list.id == *selected_)
            return list;
    return std::nullopt;
}

void GoogleTaskListsStore::select(const QString& id)
{
    assign(selected_, std::optional<QString>(id));
}

QCoro::Task<> GoogleTaskListsStore::load(bool more, CancellationToken cancel)
{
    // The callbacks may refer to the arguments of this call because the coroutine's frame holds
    // them until readPage ends.
    co_await readPage(
        more, std::move(cancel),
        [this](const std::optional<QString>& pageToken) { return client_.googleTaskLists(pageToken, token_); },
        [&](NativeGoogleTaskPage<NativeGoogleTaskList>& page, const std::optional<QString>& pageToken) {
            // The old lists are dropped once the new first page is here, so a failed refresh
            // leaves them in place.
            if (!more) {
                lists_.clear();
                ids_.clear();
            }
            const qsizetype before = ids_.size();
            if (page.items)
                for (auto& list : *page.items)
                    if (ids_.append(list.id))
                        lists_.push_back(std::move(list));
            pageApplied(pageToken, page.nextPageToken, before, ids_.size());
            // The selection is settled before the rows are announced, so listeners never find a
            // selected id that is missing from the lists.
            if (!selected_ || !ids_.contains(*selected_))
                selected_ = lists_.empty() ? std::nullopt : std::optional<QString>(lists_.front().id);
            using Kind = RowChange::Kind;
            // With 20 lists loaded, a further page of 20 that repeats 3 announces 17 rows inserted
            // from row 20.
            if (more)
                emit rowsChanged({{Kind::inserted, before, ids_.size() - before}});
            else
                emit rowsChanged({{Kind::reset, 0, ids_.size()}});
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
    // A failure after an earlier page was applied is partial, since those lists are still there to
    // use.
    if (error())
        return loaded_ ? O::partial : O::error;
    if (loaded_ && lists_.empty())
        return O::empty;
    // Lists that loaded well give no outcome here; the collection of tasks is the store that
    // answers ready.
    return std::nullopt;
}

// ---- the tasks of one list ----

GoogleTaskCollectionStore::GoogleTaskCollectionStore(GoogleCommunicationClient& client, NativeGoogleTaskList list,
                                                     QString token, TokenSource tokens, QObject* parent)
    : GoogleTaskPagedStore(std::move(token), std::move(tokens), parent), client_(client), list_(std::move(list)),
      controls_(client)
{
    // A change made on a task's page redraws its row, or moves it to the other part.
    controls_.setOnCreated([this](const Control& made) {
        // The slot below captures this raw pointer. Capturing the shared one would make the
        // control keep itself alive through its own connection.
        NativeGoogleTaskControl* control = made.get();
        connect(control, &ChangeNotifier::changed, this, [this, control] {
            // While a page is being applied the rows stay still; load brings them up to date
            // afterwards in one go.
            if (applying_)
                return;
            follow(*control);
            emit changed();
        });
    });
}

void GoogleTaskCollectionStore::setQuery(const QString& query)
{
    if (query_ == query)
        return;
    query_ = query;
    // A new query can move any task in or out, so both parts are built again and announced as a
    // reset instead of row by row.
    rebuild();
    announce(RowChange::Kind::reset, 0, rowCount());
    emit changed();
}

void GoogleTaskCollectionStore::setShowCompleted(bool show)
{
    if (showCompleted_ == show)
        return;
    showCompleted_ = show;
    // Completed tasks stay in their part while folded away, so the switch only announces rows.
    // With 3 open and 2 completed tasks, the group is row 3 and rows 4 and 5 come or go. Without
    // completed tasks there is no group row and nothing to announce.
    if (!completed_.empty()) {
        announce(show ? RowChange::Kind::inserted : RowChange::Kind::removed, firstCompletedRow(), completedCount());
        announce(RowChange::Kind::changed, groupRow(), 1);
    }
    emit changed();
}

GoogleTaskCollectionStore::Control GoogleTaskCollectionStore::control(const NativeGoogleTask& task)
{
    return controls_.control(task);
}

bool GoogleTaskCollectionStore::matchesQuery(const NativeGoogleTask& task) const
{
    if (query_.isEmpty())
        return true;
    // Title and notes are searched as one text, ignoring case; a missing one counts as empty.
    const QString text = task.title.value_or(QString()) + u' ' + task.notes.value_or(QString());
    return text.contains(query_, Qt::CaseInsensitive);
}

GoogleTaskCollectionStore::Groups GoogleTaskCollectionStore::groups() const
{
    // Completed tasks are included even while the list folds them away.
    Groups out;
    out.open.reserve(open_.size());
    out.completed.reserve(completed_.size());
    for (const Shown& s : open_)
        out.open.push_back(s.control);
    for (const Shown& s : completed_)
        out.completed.push_back(s.control);
    return out;
}

qsizetype GoogleTaskCollectionStore::rowCount() const
{
    if (completed_.empty())
        return qsizetype(open_.size());
    // With 3 open and 2 completed tasks this is 4 rows folded and 6 unfolded, the group's own row
    // included.
    return firstCompletedRow() + (showCompleted_ ? completedCount() : 0);
}

GoogleTaskCollectionStore::Control GoogleTaskCollectionStore::taskAt(qsizetype row) const
{
    // Null stands for a row out of range as well as for the group row, so callers must check the
    // result.
    if (row < 0 || row >= rowCount() || isGroupRow(row))
        return nullptr;
    if (row < groupRow())
        return open_[size_t(row)].control;
    // Reached just when the completed rows are unfolded, because rowCount ends at the group row
    // otherwise. With 3 open tasks, row 5 is the second completed one.
    return completed_[size_t(row - firstCompletedRow())].control;
}

qsizetype GoogleTaskCollectionStore::rowOf(const QString& id) const
{
    // Gives -1 for an id that is not listed, a task the query hides, and a completed task that is
    // folded away.
    const qsizetype place = ids_.indexOf(id);
    if (place < 0)
        return -1;
    if (const auto [at, found] = locate(open_, place); found)
        return at;
    if (const auto [at, found] = locate(completed_, place); found && showCompleted_)
        return firstCompletedRow() + at;
    return -1;
}

// Null means the task belongs to neither part because the query hides it. The answer follows the
// task as it is now, which may differ from the part that still holds its row.
GoogleTaskCollectionStore::Part* GoogleTaskCollectionStore::partFor(const NativeGoogleTask& task)
{
    if (!matchesQuery(task))
        return nullptr;
    return task.status == Status::completed ? &completed_ : &open_;
}

// Needs a part sorted by place. The index is where the place is or where it would go in, and the
// flag tells which: with places 0, 2 and 5, place 2 gives 1 and true, place 3 gives 2 and false.
std::pair<qsizetype, bool> GoogleTaskCollectionStore::locate(const Part& part, qsizetype place)
{
    const auto at =
        std::lower_bound(part.begin(), part.end(), place, [](const Shown& s, qsizetype p) { return s.place < p; });
    return {qsizetype(at - part.begin()), at != part.end() && at->place == place};
}

// Walking the ids upwards keeps both parts sorted, which locate relies on, so the parts must not
// yet hold a place at or after the first one given. An id without a control gets no row but still
// uses up its place.
void GoogleTaskCollectionStore::collect(qsizetype first)
{
    const auto& ids = ids_.ids();
    for (auto place = first; place < qsizetype(ids.size()); ++place) {
        Control c = controls_.find(ids[size_t(place)]);
        if (!c)
            continue;
        if (Part* part = partFor(c->task()))
            part->push_back({place, std::move(c)});
    }
}

// Announces nothing itself; the caller follows with a reset.
void GoogleTaskCollectionStore::rebuild()
{
    open_.clear();
    completed_.clear();
    collect(0);
}

void GoogleTaskCollectionStore::announce(RowChange::Kind kind, qsizetype first, qsizetype count)
{
    emit rowsChanged({RowChange{kind, first, count}});
}

void GoogleTaskCollectionStore::remove(Part& part, qsizetype at)
{
    using Kind = RowChange::Kind;
    if (&part == &open_) {
        open_.erase(open_.begin() + at);
        announce(Kind::removed, at, 1);
        return;
    }
    // The group row's position depends on the open tasks alone, so it stays right after the erase
    // below.
    const qsizetype group = groupRow();
    if (completed_.size() == 1) {
        // The last completed task takes the group's row with it.
        completed_.clear();
        // With 3 open tasks this removes row 3, and row 4 too when the completed rows are
        // unfolded.
        announce(Kind::removed, group, showCompleted_ ? 2 : 1);
        return;
    }
    completed_.erase(completed_.begin() + at);
    if (showCompleted_)
        announce(Kind::removed, group + 1 + at, 1);
    // The group row is redrawn even when folded, since the number of completed tasks has changed.
    announce(Kind::changed, group, 1);
}

void GoogleTaskCollectionStore::insert(Part& part, qsizetype at, Shown shown)
{
    using Kind = RowChange::Kind;
    if (&part == &open_) {
        open_.insert(open_.begin() + at, std::move(shown));
        announce(Kind::inserted, at, 1);
        return;
    }
    const qsizetype group = groupRow();
    // Noted before the insert, because afterwards the part is never empty.
    const bool first = completed_.empty();
    completed_.insert(completed_.begin() + at, std::move(shown));
    if (first) {
        // The group's row comes with its first task.
        announce(Kind::inserted, group, showCompleted_ ? 2 : 1);
        return;
    }
    // While folded, the new task has no row of its own, and the group row alone is redrawn.
    if (showCompleted_)
        announce(Kind::inserted, group + 1 + at, 1);
    announce(Kind::changed, group, 1);
}

void GoogleTaskCollectionStore::appendFrom(qsizetype first)
{
    using Kind = RowChange::Kind;
    // The sizes before collecting are kept because they mark where the new rows begin in each
    // part.
    const auto open = qsizetype(open_.size());
    const qsizetype completed = completedCount();
    collect(first);
    const qsizetype addedOpen = qsizetype(open_.size()) - open;
    const qsizetype addedCompleted = completedCount() - completed;
    // One edit: the open rows go in above the group, then the completed ones at the group's end.
    std::vector<RowChange> changes;
    if (addedOpen > 0)
        changes.push_back({Kind::inserted, open, addedOpen});
    if (addedCompleted > 0) {
        // Taken after collecting, so it already counts the new open rows. With 3 open and 2
        // completed tasks unfolded, a page of 2 open and 1 completed inserts 2 rows at 3, then 1
        // at 8, and redraws the group at 5. The order matters, as later positions assume the
        // earlier inserts were made.
        const qsizetype group = groupRow();
        if (completed == 0) {
            changes.push_back({Kind::inserted, group, 1 + (showCompleted_ ? addedCompleted : 0)});
        } else {
            if (showCompleted_)
                changes.push_back({Kind::inserted, group + 1 + completed, addedCompleted});
            changes.push_back({Kind::changed, group, 1});
        }
    }
    if (!changes.empty())
        emit rowsChanged(changes);
}

void GoogleTaskCollectionStore::follow(NativeGoogleTaskControl& control)
{
    const qsizetype place = ids_.indexOf(control.task().id);
    // A control can also be made for a task that is not among the fetched ids, and then there is
    // no row to move.
    if (place < 0)
        return;
    // The old row is looked up by place in both parts, because the control already carries its new
    // status and can't tell where the row was.
    const auto [openAt, inOpen] = locate(open_, place);
    const auto [doneAt, inDone] = locate(completed_, place);
    Part* now = inOpen ? &open_ : inDone ? &completed_ : nullptr;
    Part* next = partFor(control.task());
    // Also covers a task that was hidden by the query and still is: both are null and nothing is
    // announced.
    if (now == next) {
        // The usual case: the row stays where it is and redraws alone.
        if (now == &open_)
            announce(RowChange::Kind::changed, openAt, 1);
        else if (now && showCompleted_)
            announce(RowChange::Kind::changed, firstCompletedRow() + doneAt, 1);
        return;
    }
    // Removal comes first, as its index was found before anything moved. With open places 0, 1, 4
    // and completed place 2, completing place 1 takes out open row 1, then puts the task at the
    // front of the completed part. If the query now hides the task, it is just removed.
    if (now)
        remove(*now, now == &open_ ? openAt : doneAt);
    if (next)
        insert(*next, locate(*next, place).first, {place, control.shared_from_this()});
}

QCoro::Task<> GoogleTaskCollectionStore::load(bool more, CancellationToken cancel)
{
    // Read before the request goes out, so the controls can compare the page with what happened
    // after it was asked for.
    const qint64 moment = NativeGoogleTaskControl::moment();
    co_await readPage(
        more, std::move(cancel),
        [this](const std::optional<QString>& pageToken) { return client_.googleTasks(list_.id, pageToken, token_); },
        [&](NativeGoogleTaskPage<NativeGoogleTask>& page, const std::optional<QString>& pageToken) {
            const std::vector<NativeGoogleTask> items = page.items.value_or(std::vector<NativeGoogleTask>{});
            {
                // The rows follow once the whole page is in, not once per task it touches.
                const QScopedValueRollback applying(applying_, true);
                // The controls take the new copies before ids and parts change, and their signals
                // are held back meanwhile. The flag goes back by itself at the end of the block,
                // also if this throws.
                controls_.applyFetchedSince(items, moment);
            }
            if (!more)
                ids_.clear();
            const qsizetype before = ids_.size();
            std::vector<NativeGoogleTaskControl*> listed;
            // Collects tasks from earlier pages that this page repeats. With 20 ids before, a
            // repeat at place 7 is collected, while one at place 22 came twice within this page
            // and is left to appendFrom.
            for (const auto& task : items)
                if (!ids_.append(task.id) && more && ids_.indexOf(task.id) < before)
                    listed.push_back(controls_.find(task.id).get());
            pageApplied(pageToken, page.nextPageToken, before, ids_.size());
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
    // Goes by the fetched ids and not the visible rows, so a query that hides everything still
    // speaks of a refresh.
    return ids_.size() ? QStringLiteral("Tasks couldn’t refresh") : QStringLiteral("Tasks couldn’t load");
}

QString GoogleTaskCollectionStore::noticeMessage() const
{
    return ids_.size() ? QStringLiteral("Previously loaded tasks remain available.")
                       : QStringLiteral("Check your connection and try again.");
}

bool GoogleTaskCollectionStore::showsEmpty(const Groups& groups) const
{
    return groups.open.empty() && groups.completed.empty() && !loading() && !error();
}

QString GoogleTaskCollectionStore::emptyTitle() const
{
    // With further pages to fetch, a match may still turn up there, so the title claims no more
    // than the loaded tasks.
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
        return loaded_ ? O::partial : O::error;
    if (loaded_)
        return ids_.size() ? O::ready : O::empty;
    return std::nullopt;
}

// ---- one task's page ----

GoogleTaskDetailStore::GoogleTaskDetailStore(GoogleCommunicationClient& client, QString listID, Control control,
                                             QString token, TokenSource tokens, DeviceCalendar device, QObject* parent)
    : ChangeNotifier(parent), client_(client), listID_(std::move(listID)), control_(std::move(control)),
      token_(std::move(token)), tokens_(std::move(tokens)), device_(std::move(device))
{
    read_.account(tokens_);
    // The control's changes are passed on as this store's own, so the page redraws for a change
    // made from any other place.
    connect(control_.get(), &ChangeNotifier::changed, this, &ChangeNotifier::changed);
}

bool GoogleTaskDetailStore::sessionHolds() const
{
    return holds(tokens_, token_);
}

QCoro::Task<> GoogleTaskDetailStore::refresh(CancellationToken cancel)
{
    // A copy read during a change could show the state from before it, so nothing is asked while
    // the control is busy.
    if (control_->busy())
        co_return;
    // Taken before the request: acceptFetched compares it to decide whether the copy still counts.
    const qint64 revision = control_->revision();
    // Keeps the control alive while the read is suspended, since the callback uses it afterwards.
    const Control control = control_;
    if (!sessionHolds())
        co_return;
    auto request = client_.googleTask(listID_, control->task().id, token_);
    co_await read_.run(
        std::move(request), std::move(cancel),
        [&](NativeGoogleTask& task) {
            // A change or check begun meanwhile wins over this copy; the error stays as it was then.
            if (control->acceptFetched(task, revision))
                error_ = false;
        },
        [this](const std::exception_ptr&) {
            // Blocks the status button, as the task shown may be out of date; an accepted copy
            // lifts this.
            error_ = true;
            return std::optional<QString>();
        });
}

QCoro::Task<> GoogleTaskDetailStore::changeStatus()
{
    // A change must not go out with this page's token once another account is signed in.
    if (!sessionHolds())
        co_return;
    const Control control = control_;
    co_await control->toggleCompletion(listID_, token_);
}

QCoro::Task<> GoogleTaskDetailStore::checkStatus()
{
    if (!sessionHolds())
        co_return;
    const Control control = control_;
    co_await control->checkStatus(listID_, token_);
}

QuibbHandoff GoogleTaskDetailStore::handoff() const
{
    const NativeGoogleTask& task = control_->task();
    QuibbHandoff h;
    h.question = QStringLiteral("Help me with this Google Task.");
    h.title = task.title.value_or(QStringLiteral("Google Task"));
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::tasks;
    source.id = task.id;
    // The task's id goes with its list's id, as a task is read by the two together.
    source.listID = listID_;
    h.source = std::move(source);
    h.behavior = QuibbHandoff::Behavior::holdQuestion;
    return h;
}

QString GoogleTaskDetailStore::title() const
{
    return control_->task().title.value_or(QStringLiteral("Untitled task"));
}

QString GoogleTaskDetailStore::stateText() const
{
    return control_->task().status == Status::completed ? QStringLiteral("Completed") : QStringLiteral("To do");
}

std::optional<QString> GoogleTaskDetailStore::scheduledDate() const
{
    return P::dayLabel(control_->task().due, device_);
}

std::optional<QString> GoogleTaskDetailStore::completedDate() const
{
    // A task without a readable completion time gives no date. The moment is turned into a day in
    // the device's time zone, so the same one can fall on different days on two devices.
    const auto at = P::instant(control_->task().completed);
    if (!at)
        return std::nullopt;
    return formatMediumDate(*at, device_.zone, device_.locale);
}

QString GoogleTaskDetailStore::statusButtonTitle() const
{
    if (control_->busy())
        return QStringLiteral("Updating…");
    return control_->task().status == Status::completed ? QStringLiteral("Reopen task")
                                                        : QStringLiteral("Complete task");
}

bool GoogleTaskDetailStore::statusButtonEnabled() const
{
    // Stays off while a change runs, while its result is uncertain, and after a failed refresh, so
    // a toggle starts from a known status.
    return !control_->busy() && !control_->uncertain() && !error_;
}

QString GoogleTaskDetailStore::checkButtonTitle() const
{
    return control_->busy() ? QStringLiteral("Checking…") : QStringLiteral("Check status");
}

// ---- the parent's page ----

GoogleParentTaskStore::GoogleParentTaskStore(GoogleCommunicationClient& client, QString listID, QString id,
                                             QString token, TokenSource tokens, ControlFor controlFor, QObject* parent)
    : ChangeNotifier(parent), client_(client), listID_(std::move(listID)), id_(std::move(id)), token_(std::move(token)),
      tokens_(std::move(tokens)), controlFor_(std::move(controlFor))
{
    read_.account(tokens_);
}

QCoro::Task<> GoogleParentTaskStore::load(CancellationToken cancel)
{
    // Checked before the request is created, so nothing is asked for an account that is no longer
    // current.
    if (!holds(tokens_, token_))
        co_return;
    auto request = client_.googleTask(listID_, id_, token_);
    // The parent's control comes from the function given at construction, so its owner decides
    // whether the control is shared with others.
    co_await read_.run(
        std::move(request), std::move(cancel), [this](NativeGoogleTask& task) { control_ = controlFor_(task); },
        [this](const std::exception_ptr&) {
            error_ = true;
            return std::optional<QString>();
        });
}

} // namespace tessary

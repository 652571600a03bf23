/*
 * Loads the list of Linear issues by cursor, and reads and changes a single issue. Both stores
 * start a client request and pass it to their StoreRead with callbacks that write the outcome into
 * the store. In the list, index_ must mirror the positions in issues_, so the two change together.
 * In the single-issue store a load() comes before saveStatus(), and a save that could not be
 * confirmed calls for another load(). The stores do not call each other: update() and loseAccess()
 * let a caller carry the outcome over to the list.
 */
#include "TessaryCore/worktools/LinearStores.h"

#include "TessaryCore/worktools/WorkToolRules.h"

#include <algorithm>

namespace tessary {

// ---- issues list ----

NativeLinearStore::NativeLinearStore(LinearClient& client, QObject* parent) : RowsNotifier(parent), client_(client) { }

QString NativeLinearStore::requestKey(const QString& token, const QString& project, const QString& status)
{
    // Empty filters keep their separators: token "t" with no project and status "started" gives
    // "t::started".
    return token + u':' + project + u':' + status;
}

void NativeLinearStore::reset()
{
    read_.reset();
    key_.clear();
    loadedKey_.clear();
    issues_.clear();
    index_.clear();
    projects_.clear();
    // Counts on rather than returning to 0, so a reader that remembers the last revision notices
    // that the projects were cleared.
    ++projectsRevision_;
    cursor_.reset();
    hasMore_ = false;
    projectsTruncated_ = false;
    emit rowsChanged({{RowChange::Kind::reset, 0, 0}});
    emit changed();
}

void NativeLinearStore::loseAccess()
{
    reset();
    read_.setError(QString::fromLatin1(worktools::reconnectLinear));
}

QCoro::Task<> NativeLinearStore::load(QString token, QString project, QString status, bool more, bool skipIfLoaded,
                                      CancellationToken cancel)
{
    const QString key = requestKey(token, project, status);
    if (skipIfLoaded && key == loadedKey_)
        co_return;
    // key_ names the query asked for and loadedKey_ the one whose page arrived. reset() clears
    // both, so the new key is stored after it.
    if (key != key_) {
        reset();
        key_ = key;
    }
    if (more && (read_.busy() || !hasMore_ || !cursor_))
        co_return;
    // Kept by value for this request, so that the cursor in the answer can be compared with the
    // one that was sent.
    const std::optional<QString> sent = more ? cursor_ : std::nullopt;
    auto request = client_.linearIssues(sent, project, status, token);
    auto apply = [this, more, sent, key](NativeLinearCollection& page) {
        if (!more) {
            issues_.clear();
            index_.clear();
        }
        const size_t before = issues_.size();
        for (NativeLinearIssue& issue : page.issues.nodes) {
            // The row already loaded stays, even if the later copy differs; update() is the way to
            // replace it.
            if (index_.contains(issue.id))
                continue;
            // The size before the append is the position the issue is about to get. The insert
            // precedes the move, which may leave issue.id empty.
            index_.insert(issue.id, issues_.size());
            issues_.push_back(std::move(issue));
        }
        const size_t kept = issues_.size() - before;
        if (!more)
            emit rowsChanged({{RowChange::Kind::reset, 0, qsizetype(issues_.size())}});
        else if (kept > 0)
            emit rowsChanged({{RowChange::Kind::inserted, qsizetype(before), qsizetype(kept)}});
        projects_ = std::move(page.projects.nodes);
        ++projectsRevision_;
        projectsTruncated_ = page.projects.pageInfo.hasNextPage;
        loadedKey_ = key;
        cursor_ = page.issues.pageInfo.endCursor;
        // Paging goes on only if the page added something and gave a new, non-empty cursor. If
        // "c1" was sent and "c1" comes back, the next request would fetch the same page again, so
        // paging ends; "c2" lets it continue.
        hasMore_ = page.issues.pageInfo.hasNextPage && kept > 0 && cursor_ && !cursor_->isEmpty() && cursor_ != sent;
    };
    auto lose = [this] { loseAccess(); };
    co_await read_.run(std::move(request), std::move(cancel), std::move(apply),
                       failureOrLostAccess(linearFailureMessage, std::move(lose)));
}

void NativeLinearStore::reindexFrom(size_t first)
{
    // Starts at the erased position, since earlier rows have not moved: after row 2 of five goes,
    // the old rows 3 and 4 are entered again as 2 and 3.
    for (size_t i = first; i < issues_.size(); ++i)
        index_[issues_[i].id] = i;
}

void NativeLinearStore::update(const NativeLinearIssue& issue, const QString& project, const QString& status)
{
    const auto found = index_.constFind(issue.id);
    // An issue that is not in the loaded pages is ignored, not added.
    if (found == index_.cend())
        return;
    // Copied out because erasing the entry below ends the iterator's validity.
    const size_t at = *found;
    // An empty filter accepts everything. With status "started", an issue that is now "completed"
    // is removed, and with a project filter an issue without a project is removed too.
    const bool leavesProject = !project.isEmpty() && (!issue.project || issue.project->id != project);
    const bool leavesStatus = !status.isEmpty() && issue.state.type != status;
    if (leavesProject || leavesStatus) {
        index_.erase(found);
        issues_.erase(issues_.begin() + qsizetype(at));
        reindexFrom(at);
        emit rowsChanged({{RowChange::Kind::removed, qsizetype(at), 1}});
    } else {
        issues_[at] = issue;
        emit rowsChanged({{RowChange::Kind::changed, qsizetype(at), 1}});
    }
    emit changed();
}

// ---- one issue ----

NativeLinearIssueStore::NativeLinearIssueStore(LinearClient& client, QObject* parent)
    : ChangeNotifier(parent), client_(client)
{
}

void NativeLinearIssueStore::setSelectedState(const QString& id)
{
    // Only records the choice; saveStatus() checks it against states_ and sends it.
    assign(selectedState_, id);
}

void NativeLinearIssueStore::reset()
{
    read_.reset();
    issue_.reset();
    states_.clear();
    selectedState_.clear();
    saving_ = false;
    needsReadback_ = false;
    accessRevoked_ = false;
    notice_.reset();
    emit changed();
}

void NativeLinearIssueStore::loseAccess()
{
    reset();
    // Set after reset(), which clears the flag.
    accessRevoked_ = true;
    read_.setError(QString::fromLatin1(worktools::reconnectLinear));
}

QCoro::Task<> NativeLinearIssueStore::load(QString id, QString token, CancellationToken cancel)
{
    // A read finishing during a save would replace issue_ and the selection that the save builds
    // on.
    if (saving_)
        co_return;
    notice_.reset();
    auto request = client_.linearIssue(id, token);
    co_await read_.run(
        std::move(request), std::move(cancel),
        [this](NativeLinearIssueResponse& answer) {
            issue_ = std::move(answer.issue);
            // Without a list of the team's states, the current one stands alone, so the selection
            // set below still has an entry.
            states_ = issue_->team.states ? issue_->team.states->nodes : std::vector<NativeLinearState>{issue_->state};
            selectedState_ = issue_->state.id;
            // Cleared only when a read is applied, so a failed refresh keeps saving blocked.
            needsReadback_ = false;
        },
        failureOrLostAccess(linearFailureMessage, [this] { loseAccess(); }));
}

QCoro::Task<> NativeLinearIssueStore::saveStatus(QString token, CancellationToken cancel)
{
    // The test of issue_ also guards the dereferences below.
    if (saving_ || read_.busy() || needsReadback_ || !issue_)
        co_return;
    if (selectedState_ == issue_->state.id)
        co_return;
    // A copy, because the selection can change while the request runs and the answer must be
    // compared with what was asked.
    const QString requested = selectedState_;
    // A choice that is not among the loaded states is not sent.
    if (std::none_of(states_.begin(), states_.end(), [&](const NativeLinearState& s) { return s.id == requested; }))
        co_return;
    read_.setError(std::nullopt);
    notice_.reset();
    // Set before the request starts, so a second save or a load() called meanwhile returns at
    // once.
    saving_ = true;
    emit changed();
    // A change leaves the read alone: only a reset makes it stale. Cancelled, it only ends saving.
    auto request = client_.updateLinearIssue(issue_->id, requested, token);
    auto apply = [this, requested, cancel](NativeLinearIssueResponse& answer) {
        saving_ = false;
        if (cancel.isCancelled())
            return;
        NativeLinearIssue updated = std::move(answer.issue);
        // The team with its states and the comments come from the last read. They are copied
        // before issue_ is replaced, as they would be lost with it.
        updated.team = issue_->team;
        updated.comments = issue_->comments;
        issue_ = std::move(updated);
        // The selection follows the answer: if "s2" was asked for and the issue comes back in
        // "s1", the selection returns to "s1" and the error is set.
        selectedState_ = issue_->state.id;
        // An answer in another state than the one asked for is no success.
        if (issue_->state.id == requested)
            notice_ = QString::fromLatin1(statusUpdated);
        else
            read_.setError(QString::fromLatin1(notApplied));
    };
    auto fail = [this, cancel](const std::exception_ptr& failure) -> std::optional<QString> {
        // Comes before the early returns, so a cancelled or failed save does not leave the store
        // locked.
        saving_ = false;
        if (cancel.isCancelled())
            return std::nullopt;
        if (tessary::accessRevoked(failure)) {
            loseAccess();
            return std::nullopt;
        }
        // The backend may have made the change before the failure, so the state is unknown and
        // further saves wait for a successful load().
        needsReadback_ = true;
        return QString::fromLatin1(unconfirmed);
    };
    // The caller's token is not passed on: the callbacks hold it themselves and test it after
    // clearing saving_.
    co_await read_.act(std::move(request), {}, std::move(apply), std::move(fail));
}

} // namespace tessary

#include "TessaryCore/worktools/LinearStores.h"

#include "TessaryCore/worktools/WorkToolRules.h"

#include <algorithm>

namespace tessary {

// ---- issues list ----

NativeLinearStore::NativeLinearStore(LinearClient& client, QObject* parent) : RowsNotifier(parent), m_client(client) { }

QString NativeLinearStore::requestKey(const QString& token, const QString& project, const QString& status)
{
    return token + u':' + project + u':' + status;
}

void NativeLinearStore::reset()
{
    m_read.reset();
    m_key.clear();
    m_loadedKey.clear();
    m_issues.clear();
    m_index.clear();
    m_projects.clear();
    ++m_projectsRevision;
    m_cursor.reset();
    m_hasMore = false;
    m_projectsTruncated = false;
    emit rowsChanged({{RowChange::Kind::reset, 0, 0}});
    emit changed();
}

void NativeLinearStore::loseAccess()
{
    reset();
    m_read.setError(QString::fromLatin1(worktools::reconnectLinear));
}

QCoro::Task<> NativeLinearStore::load(QString token, QString project, QString status, bool more, bool skipIfLoaded,
                                      CancellationToken cancel)
{
    const QString key = requestKey(token, project, status);
    if (skipIfLoaded && key == m_loadedKey)
        co_return;
    if (key != m_key) {
        reset();
        m_key = key;
    }
    if (more && (m_read.busy() || !m_hasMore || !m_cursor))
        co_return;
    const std::optional<QString> sent = more ? m_cursor : std::nullopt;
    auto request = m_client.linearIssues(sent, project, status, token);
    co_await m_read.run(
        std::move(request), std::move(cancel),
        [this, more, sent, key](NativeLinearCollection& page) {
            if (!more) {
                m_issues.clear();
                m_index.clear();
            }
            const size_t before = m_issues.size();
            for (NativeLinearIssue& issue : page.issues.nodes) {
                if (m_index.contains(issue.id))
                    continue;
                m_index.insert(issue.id, m_issues.size());
                m_issues.push_back(std::move(issue));
            }
            const size_t kept = m_issues.size() - before;
            if (!more)
                emit rowsChanged({{RowChange::Kind::reset, 0, qsizetype(m_issues.size())}});
            else if (kept > 0)
                emit rowsChanged({{RowChange::Kind::inserted, qsizetype(before), qsizetype(kept)}});
            m_projects = std::move(page.projects.nodes);
            ++m_projectsRevision;
            m_projectsTruncated = page.projects.pageInfo.hasNextPage;
            m_loadedKey = key;
            m_cursor = page.issues.pageInfo.endCursor;
            m_hasMore =
                page.issues.pageInfo.hasNextPage && kept > 0 && m_cursor && !m_cursor->isEmpty() && m_cursor != sent;
        },
        failureOrLostAccess(linearFailureMessage, [this] { loseAccess(); }));
}

void NativeLinearStore::reindexFrom(size_t first)
{
    for (size_t i = first; i < m_issues.size(); ++i)
        m_index[m_issues[i].id] = i;
}

void NativeLinearStore::update(const NativeLinearIssue& issue, const QString& project, const QString& status)
{
    const auto found = m_index.constFind(issue.id);
    if (found == m_index.cend())
        return;
    const size_t at = *found;
    const bool leavesProject = !project.isEmpty() && (!issue.project || issue.project->id != project);
    const bool leavesStatus = !status.isEmpty() && issue.state.type != status;
    if (leavesProject || leavesStatus) {
        m_index.erase(found);
        m_issues.erase(m_issues.begin() + qsizetype(at));
        reindexFrom(at);
        emit rowsChanged({{RowChange::Kind::removed, qsizetype(at), 1}});
    } else {
        m_issues[at] = issue;
        emit rowsChanged({{RowChange::Kind::changed, qsizetype(at), 1}});
    }
    emit changed();
}

// ---- one issue ----

NativeLinearIssueStore::NativeLinearIssueStore(LinearClient& client, QObject* parent)
    : ChangeNotifier(parent), m_client(client)
{
}

void NativeLinearIssueStore::setSelectedState(const QString& id)
{
    assign(m_selectedState, id);
}

void NativeLinearIssueStore::reset()
{
    m_read.reset();
    m_issue.reset();
    m_states.clear();
    m_selectedState.clear();
    m_saving = false;
    m_needsReadback = false;
    m_accessRevoked = false;
    m_notice.reset();
    emit changed();
}

void NativeLinearIssueStore::loseAccess()
{
    reset();
    m_accessRevoked = true;
    m_read.setError(QString::fromLatin1(worktools::reconnectLinear));
}

QCoro::Task<> NativeLinearIssueStore::load(QString id, QString token, CancellationToken cancel)
{
    if (m_saving)
        co_return;
    m_notice.reset();
    auto request = m_client.linearIssue(id, token);
    co_await m_read.run(
        std::move(request), std::move(cancel),
        [this](NativeLinearIssueResponse& answer) {
            m_issue = std::move(answer.issue);
            m_states =
                m_issue->team.states ? m_issue->team.states->nodes : std::vector<NativeLinearState>{m_issue->state};
            m_selectedState = m_issue->state.id;
            m_needsReadback = false;
        },
        failureOrLostAccess(linearFailureMessage, [this] { loseAccess(); }));
}

QCoro::Task<> NativeLinearIssueStore::saveStatus(QString token, CancellationToken cancel)
{
    if (m_saving || m_read.busy() || m_needsReadback || !m_issue)
        co_return;
    if (m_selectedState == m_issue->state.id)
        co_return;
    const QString requested = m_selectedState;
    if (std::none_of(m_states.begin(), m_states.end(), [&](const NativeLinearState& s) { return s.id == requested; }))
        co_return;
    m_read.setError(std::nullopt);
    m_notice.reset();
    m_saving = true;
    emit changed();
    // A change leaves the read alone: only a reset makes it stale. Cancelled, it only ends saving.
    auto request = m_client.updateLinearIssue(m_issue->id, requested, token);
    co_await m_read.act(
        std::move(request), {},
        [this, requested, cancel](NativeLinearIssueResponse& answer) {
            m_saving = false;
            if (cancel.isCancelled())
                return;
            NativeLinearIssue updated = std::move(answer.issue);
            updated.team = m_issue->team;
            updated.comments = m_issue->comments;
            m_issue = std::move(updated);
            m_selectedState = m_issue->state.id;
            // An answer in another state than the one asked for is no success.
            if (m_issue->state.id == requested)
                m_notice = QString::fromLatin1(statusUpdated);
            else
                m_read.setError(QString::fromLatin1(notApplied));
        },
        [this, cancel](const std::exception_ptr& failure) -> std::optional<QString> {
            m_saving = false;
            if (cancel.isCancelled())
                return std::nullopt;
            if (tessary::accessRevoked(failure)) {
                loseAccess();
                return std::nullopt;
            }
            m_needsReadback = true;
            return QString::fromLatin1(unconfirmed);
        });
}

} // namespace tessary

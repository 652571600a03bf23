#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/worktools/WorkToolClients.h"

#include <QCoroTask>
#include <QHash>

#include <optional>
#include <vector>

namespace tessary {

// The issues of one query (token, project filter, status filter) page by page, and the projects
// of the latest page. Issues are indexed by id, so a page merges and a changed issue applies
// without walking the list; it names the issues each change touched. Main thread only.
class NativeLinearStore : public RowsNotifier {
    Q_OBJECT
public:
    explicit NativeLinearStore(LinearClient& client, QObject* parent = nullptr);

    const std::vector<NativeLinearIssue>& issues() const { return m_issues; }
    const std::vector<NativeLinearProject>& projects() const { return m_projects; }
    bool hasMore() const { return m_hasMore; }
    bool projectsTruncated() const { return m_projectsTruncated; }
    bool loading() const { return m_read.busy(); }
    const std::optional<QString>& error() const { return m_read.error(); }
    const std::optional<QString>& cursor() const { return m_cursor; }
    // Moves each time the projects are replaced.
    quint64 projectsRevision() const { return m_projectsRevision; }
    qint64 generation() const { return m_read.generation().value(); }
    const QString& key() const { return m_key; }
    const QString& loadedKey() const { return m_loadedKey; }

    // token ":" project ":" status.
    static QString requestKey(const QString& token, const QString& project, const QString& status);

    void reset();
    QCoro::Task<> load(QString token, QString project, QString status, bool more, bool skipIfLoaded,
                       CancellationToken cancel = {});
    // An issue changed on its detail screen: replaced in place, or dropped when it left the filters.
    void update(const NativeLinearIssue& issue, const QString& project, const QString& status);
    // After a detail screen reports lost access.
    void loseAccess();

private:
    void reindexFrom(size_t first);

    LinearClient& m_client;
    std::vector<NativeLinearIssue> m_issues;
    QHash<QString, size_t> m_index;
    std::vector<NativeLinearProject> m_projects;
    quint64 m_projectsRevision = 0;
    bool m_hasMore = false;
    bool m_projectsTruncated = false;
    std::optional<QString> m_cursor;
    StoreRead m_read{this};
    QString m_key;
    QString m_loadedKey;
};

// One issue, its team's workflow states, and the change of its state: confirmed only by the issue
// the backend returns; a change that cannot be confirmed blocks the next until a read succeeds.
class NativeLinearIssueStore : public ChangeNotifier {
    Q_OBJECT
public:
    explicit NativeLinearIssueStore(LinearClient& client, QObject* parent = nullptr);

    const std::optional<NativeLinearIssue>& issue() const { return m_issue; }
    const std::vector<NativeLinearState>& states() const { return m_states; }
    const QString& selectedState() const { return m_selectedState; }
    bool loading() const { return m_read.busy(); }
    bool saving() const { return m_saving; }
    bool needsReadback() const { return m_needsReadback; }
    bool accessRevoked() const { return m_accessRevoked; }
    const std::optional<QString>& error() const { return m_read.error(); }
    const std::optional<QString>& notice() const { return m_notice; }
    qint64 generation() const { return m_read.generation().value(); }

    // The picker's choice.
    void setSelectedState(const QString& id);

    void reset();
    QCoro::Task<> load(QString id, QString token, CancellationToken cancel = {});
    QCoro::Task<> saveStatus(QString token, CancellationToken cancel = {});

    static constexpr const char* statusUpdated = "Status updated.";
    static constexpr const char* unconfirmed =
        "Could not confirm the status change. Refresh this issue before trying again.";
    static constexpr const char* notApplied = "Change not applied.";

private:
    void loseAccess();

    LinearClient& m_client;
    std::optional<NativeLinearIssue> m_issue;
    std::vector<NativeLinearState> m_states;
    QString m_selectedState;
    bool m_saving = false;
    bool m_needsReadback = false;
    bool m_accessRevoked = false;
    std::optional<QString> m_notice;
    StoreRead m_read{this};
};

} // namespace tessary

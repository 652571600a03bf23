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

    const std::vector<NativeLinearIssue>& issues() const { return issues_; }
    const std::vector<NativeLinearProject>& projects() const { return projects_; }
    bool hasMore() const { return hasMore_; }
    bool projectsTruncated() const { return projectsTruncated_; }
    bool loading() const { return read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    const std::optional<QString>& cursor() const { return cursor_; }
    // Moves each time the projects are replaced.
    quint64 projectsRevision() const { return projectsRevision_; }
    qint64 generation() const { return read_.generation().value(); }
    const QString& key() const { return key_; }
    const QString& loadedKey() const { return loadedKey_; }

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

    LinearClient& client_;
    std::vector<NativeLinearIssue> issues_;
    QHash<QString, size_t> index_;
    std::vector<NativeLinearProject> projects_;
    quint64 projectsRevision_ = 0;
    bool hasMore_ = false;
    bool projectsTruncated_ = false;
    std::optional<QString> cursor_;
    StoreRead read_{this};
    QString key_;
    QString loadedKey_;
};

// One issue, its team's workflow states, and the change of its state: confirmed only by the issue
// the backend returns; a change that cannot be confirmed blocks the next until a read succeeds.
class NativeLinearIssueStore : public ChangeNotifier {
    Q_OBJECT
public:
    explicit NativeLinearIssueStore(LinearClient& client, QObject* parent = nullptr);

    const std::optional<NativeLinearIssue>& issue() const { return issue_; }
    const std::vector<NativeLinearState>& states() const { return states_; }
    const QString& selectedState() const { return selectedState_; }
    bool loading() const { return read_.busy(); }
    bool saving() const { return saving_; }
    bool needsReadback() const { return needsReadback_; }
    bool accessRevoked() const { return accessRevoked_; }
    const std::optional<QString>& error() const { return read_.error(); }
    const std::optional<QString>& notice() const { return notice_; }
    qint64 generation() const { return read_.generation().value(); }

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

    LinearClient& client_;
    std::optional<NativeLinearIssue> issue_;
    std::vector<NativeLinearState> states_;
    QString selectedState_;
    bool saving_ = false;
    bool needsReadback_ = false;
    bool accessRevoked_ = false;
    std::optional<QString> notice_;
    StoreRead read_{this};
};

} // namespace tessary

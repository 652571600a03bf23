#pragma once

#include "Tessary/features/worktools/WorkToolScreen.h"
#include "TessaryCore/worktools/LinearStores.h"

#include <functional>
#include <optional>

namespace tessary {

// Linear's first screen: the issues grouped by status category, or the projects; project and status
// filters go to the backend, the search narrows what is loaded.
class LinearIssuesScreen : public WorkToolListScreen<NativeLinearStore> {
    Q_OBJECT
public:
    explicit LinearIssuesScreen(WorkToolsSession& session);
    static MiniAppPage* page(WorkToolsSession& session);

    bool projectsView() const { return projectsView_; }
    const QString& project() const { return project_; }
    const QString& status() const { return status_; }

    void setProjectsView(bool projects);
    void setProject(const QString& id);
    void setStatus(const QString& status);
    void setQuery(const QString& query);
    void more();
    void openIssue(int index);
    // A project's row: its issues, "Ask" (action 0) or "Open in Linear" (action 1).
    void showProjectIssues(int index);
    void projectAction(int index, int action);

    QString readKey() const override;

protected:
    void accountReset() override;
    void loadFor(const QString& token, bool more, bool skipIfLoaded, CancellationToken cancel) override;

private:
    bool projectsView_ = false;
    QString project_;
    QString status_;
};

// One issue: header facts, the status change, description and comments.
class LinearIssueScreen : public WorkToolEntryScreenOf<NativeLinearIssueStore> {
    Q_OBJECT
public:
    LinearIssueScreen(QString id, WorkToolsSession& session, std::function<void(const NativeLinearIssue&)> onChanged,
                      std::function<void()> onAccessLost);
    static MiniAppPage* page(QString id, WorkToolsSession& session,
                             std::function<void(const NativeLinearIssue&)> onChanged,
                             std::function<void()> onAccessLost);

    // Whether "Save status" shows.
    bool offersSave() const;
    // Whether the picker and the status change are open.
    bool canChange() const;

    void pickState(const QString& id);
    void save();
    void ask();
    void open(const QUrl& url) const { session().open(url); }
    // The page went: whatever is in flight is dropped, a late read or change finds a newer generation.
    void left();

    // The refresh key reads the issue again at once.
    void read(bool again, CancellationToken cancel) override;

protected:
    void startLoad(const QString& token, CancellationToken cancel) override;
    void storeChanged() override;

private:
    QString id_;
    std::function<void(const NativeLinearIssue&)> onChanged_;
    std::optional<QString> shownState_;
};

} // namespace tessary

#pragma once

#include "Tessary/features/worktools/ui/WorkToolBlocks.h"
#include "Tessary/features/worktools/ui/WorkToolDetailPage.h"
#include "Tessary/features/worktools/ui/WorkToolStack.h"
#include "TessaryCore/worktools/LinearSections.h"
#include "TessaryCore/worktools/LinearStores.h"

#include <functional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessary {

class MiniDesignAction;
class WorkToolList;
class WorkToolsSession;

// What the row of one issue shows.
struct LinearIssueRow {
    static QString symbol(const LinearIssue& issue);
    static QColor symbolColour(const LinearIssue& issue);
    // The first characters of the first two words of the name, case kept.
    static QString initials(const QString& name);
    static QString subtitle(const LinearIssue& issue);
};

// Linear's first screen: the issues grouped by status category, or the projects; project and status
// filters go to the backend, the search narrows what is loaded.
class LinearIssuesView : public WorkToolPage {
    Q_OBJECT
public:
    LinearIssuesView(WorkToolsSession& session, QWidget* parent = nullptr);

    QString title() const override { return projectsView_ ? tr("Projects") : tr("Issues"); }

    LinearIssuesStore& store() const { return *store_; }
    WorkToolList* list() const { return list_; }
    WorkToolBlocks* blocks() const { return blocks_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* projectPicker() const { return projectPicker_; }
    QComboBox* statusPicker() const { return statusPicker_; }
    QWidget* filterRow() const { return filterRow_; }
    bool filtersStacked() const;
    const std::optional<MiniAppLoadVisit::Outcome>& outcome() const { return outcome_.last(); }
    const QString& project() const { return project_; }
    const QString& status() const { return status_; }
    bool projectsView() const { return projectsView_; }
    // The sections shown for the issues, by the search.
    const std::vector<LinearSection>& sections() const { return sections_; }

    void setProjectsView(bool projects);
    void setProject(const QString& id);
    void setStatus(const QString& status);
    void setQuery(const QString& query);
    void openIssue(int index);
    void showProjectIssues(int index);

protected:
    QString readKey() const override;
    void read(bool again, CancellationToken cancel) override;
    void changeEvent(QEvent* event) override;

private:
    void load(bool more, bool skipIfLoaded, CancellationToken cancel = {});
    void render();
    void tokenChanged();
    void projectAction(int index, int action);
    void arrangeFilters();

    WorkToolsSession& session_;
    LinearIssuesStore* store_;
    bool projectsView_ = false;
    QString project_;
    QString status_;
    QString query_;
    QLineEdit* search_;
    QPushButton* issuesTab_;
    QPushButton* projectsTab_;
    QWidget* filterRow_;
    QBoxLayout* filterLayout_;
    QComboBox* projectPicker_;
    QComboBox* statusPicker_;
    WorkToolList* list_;
    WorkToolBlocks* blocks_;
    std::vector<LinearSection> sections_;
    std::vector<size_t> visibleProjects_;
    WorkToolOutcome outcome_;
    bool syncing_ = false;
};

// One issue: header facts, the status change, description and comments.
class LinearIssueView : public WorkToolDetailPage {
    Q_OBJECT
public:
    LinearIssueView(QString id, WorkToolsSession& session, std::function<void(const LinearIssue&)> onChanged,
                    std::function<void()> onAccessLost, QWidget* parent = nullptr);

    QString title() const override;
    bool allowsBack() const override;
    LinearIssueStore& store() const { return *store_; }
    QComboBox* statePicker() const { return picker_; }
    MiniDesignAction* saveAction() const { return save_; }
    // Whether "Save status" shows.
    bool offersSave() const;

    void pickState(const QString& id);
    void save();
    void refreshIssue() { retry(); }
    void ask();

protected:
    void startLoad(const QString& token, CancellationToken cancel) override;
    void build(QVBoxLayout* column) override;
    void hideEvent(QHideEvent* event) override;

private:
    void storeChanged();

    QString id_;
    std::function<void(const LinearIssue&)> onChanged_;
    std::function<void()> onAccessLost_;
    LinearIssueStore* store_;
    std::optional<QString> shownState_;
    AccessLostEdge accessLost_;
    QComboBox* picker_ = nullptr;
    MiniDesignAction* save_ = nullptr;
};

} // namespace tessary

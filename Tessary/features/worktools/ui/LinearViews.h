#pragma once

#include "Tessary/features/worktools/LinearScreens.h"
#include "Tessary/features/worktools/ui/WorkToolBlocks.h"
#include "Tessary/features/worktools/ui/WorkToolDetailPage.h"
#include "TessaryCore/worktools/LinearSections.h"

#include <optional>
#include <tuple>

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tessary {

class MiniDesignAction;
class WorkToolList;
class WorkToolRows;

// What the row of one issue shows.
struct NativeLinearIssueRow {
    static QString symbol(const NativeLinearIssue& issue);
    static QColor symbolColour(const NativeLinearIssue& issue);
    // The first characters of the first two words of the name, case kept.
    static QString initials(const QString& name);
    static QString subtitle(const NativeLinearIssue& issue);
};

// Draws Linear's first screen: the search, the issues and projects tabs, the filters, and the issues
// by section or the projects.
class NativeLinearView : public MiniAppPage {
    Q_OBJECT
public:
    explicit NativeLinearView(LinearIssuesScreen& screen, QWidget* parent = nullptr);

    QString title() const override { return screen_.projectsView() ? tr("Projects") : tr("Issues"); }

    LinearIssuesScreen& screen() const { return screen_; }
    const NativeLinearStore& store() const { return screen_.store(); }
    WorkToolList* list() const { return list_; }
    WorkToolBlocks* blocks() const { return blocks_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* projectPicker() const { return projectPicker_; }
    QComboBox* statusPicker() const { return statusPicker_; }
    QWidget* filterRow() const { return filterRow_; }
    bool filtersStacked() const;
    const std::optional<MiniAppLoadVisit::Outcome>& outcome() const { return outcome_.last(); }
    // The sections shown for the issues, by the search.
    std::vector<LinearSection> sections() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showEntries();
    void render();
    void arrangeFilters();

    LinearIssuesScreen& screen_;
    QLineEdit* search_;
    QPushButton* issuesTab_;
    QPushButton* projectsTab_;
    QWidget* filterRow_;
    QBoxLayout* filterLayout_;
    QComboBox* projectPicker_;
    QComboBox* statusPicker_;
    WorkToolRows* rows_;
    WorkToolList* list_;
    WorkToolBlocks* blocks_;
    WorkToolOutcome outcome_;
    // What the rows show: the projects view, the search and the projects they were built for.
    std::optional<std::tuple<bool, QString, quint64>> shown_;
    bool syncing_ = false;
};

// Draws one issue: header facts, the status picker and its change, description and comments.
class NativeLinearDetailView : public WorkToolDetailPage {
    Q_OBJECT
public:
    explicit NativeLinearDetailView(LinearIssueScreen& screen, QWidget* parent = nullptr);

    QString title() const override;
    bool allowsBack() const override { return !screen_.store().saving(); }
    LinearIssueScreen& screen() const { return screen_; }
    const NativeLinearIssueStore& store() const { return screen_.store(); }
    QComboBox* statePicker() const { return picker_; }
    MiniDesignAction* saveAction() const { return save_; }

protected:
    void build(QVBoxLayout* column) override;
    void hideEvent(QHideEvent* event) override;

private:
    LinearIssueScreen& screen_;
    QComboBox* picker_ = nullptr;
    MiniDesignAction* save_ = nullptr;
};

} // namespace tessary

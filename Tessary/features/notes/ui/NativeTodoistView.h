#pragma once

#include "Tessary/features/notes/NotesScreens.h"
#include "Tessary/features/notes/ui/NotesListPage.h"
#include "Tessary/ui/miniapp/MiniAppScrollPage.h"
#include "Tessary/ui/miniapp/NativeMiniAppPresentation.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"
#include "TessaryCore/base/ListRows.h"

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tessary {

class AskQuibbButton;
class MiniDesignAction;
class MiniDesignEmpty;
class MiniDesignLabel;
class MiniDesignLoading;
class MiniDesignNotice;
class NotesChip;
class NotesFailureBlock;
class NotesList;
class NotesNoticeHolder;
class NotesProgressRow;
class NotesSession;

// What the tasks screen and the task screen show of a Todoist task.
namespace NativeTodoistPresentation {
// "P1 · Highest", "P2", "P3", "P4 · Normal".
QString priorityOption(const QString& priority);
// The red, orange and blue of P1 to P3; the secondary text colour otherwise.
QColor priorityColour(const QString& priority);
// The hand-off of the task screen's ask button.
QuibbHandoff handoff(const NativeTodoistTask& task);
} // namespace NativeTodoistPresentation

// The loaded tasks of the view shown, as painted rows with the "Loading more tasks…" row at the end.
// The rows follow the store's list while it answers the view and search shown; another view or
// search hides them until its first page comes.
class TodoistTaskRows : public ListRows {
    Q_OBJECT
public:
    explicit TodoistTaskRows(const TodoistTasksStore& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const NativeTodoistTask* task(int row) const;
    int shownTasks() const { return followedCount(); }
    bool showsProgress() const { return progress_; }

private:
    bool answersShown() const;
    void follow(const std::vector<RowChange>& changes);
    void sync();

    const TodoistTasksStore& model_;
    bool shown_ = false;
    bool progress_ = false;
};

// Todoist's first screen: the connection gate, the view picker, the search and the tasks.
class NativeTodoistView : public NotesListPage {
    Q_OBJECT
public:
    explicit NativeTodoistView(TodoistTasksScreen& screen, QWidget* parent = nullptr);

    QString title() const override { return model_->viewTitle(); }

    TodoistTasksStore& model() const { return screen_.model(); }
    TodoistTaskRows& rows() const { return *rows_; }
    NotesChip* chip(const QString& title) const;
    QMenu* projectsMenu() const { return projects_; }
    QMenu* filtersMenu() const { return filters_; }
    QToolButton* manageButton() const { return barButton_; }
    QWidget* header() const { return header_; }
    QLabel* catalogError() const { return catalogError_; }
    MiniDesignAction* catalogRetry() const { return catalogRetry_; }
    QLabel* dateLine() const { return date_; }

    void open(int row);
    void openManage() { raiseConnectionSheet(QStringLiteral("todoist")); }
    void setView(const QString& view);

private:
    void render();
    void fillMenus();

    TodoistTasksScreen& screen_;
    TodoistTasksStore* model_;
    TodoistTaskRows* rows_;
    QString shownTitle_;
    const NativeTodoistCatalog* menusFor_ = nullptr;
    QWidget* header_;
    QLabel* date_;
    QList<NotesChip*> chips_;
    QMenu* projects_;
    QMenu* filters_;
    QLabel* catalogError_;
    MiniDesignAction* catalogRetry_;
};

// One Todoist task: its summary, the guarded completion, the edit form, the subtasks, the texts of
// its store and the ask button.
class NativeTodoistDetailView : public MiniAppScrollPage {
    Q_OBJECT
public:
    explicit NativeTodoistDetailView(TodoistTaskScreen& screen, QWidget* parent = nullptr);

    QString title() const override { return QStringLiteral("Task"); }
    NativeTodoistDetailStore& store() const { return *store_; }
    bool editing() const { return editing_; }
    const NativeTodoistEdit& edit() const { return edit_; }
    MiniDesignAction* completeButton() const { return complete_; }
    QLabel* reviewText() const { return review_; }
    MiniDesignAction* editButton() const { return editButton_; }
    MiniDesignAction* saveButton() const { return save_; }
    MiniDesignAction* cancelButton() const { return cancel_; }
    MiniDesignAction* refreshButton() const { return refresh_; }
    QLineEdit* nameField() const { return name_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    // Why the name or the description holds Save back; hidden while it does not.
    QLabel* nameProblem() const { return nameProblem_; }
    QLabel* descriptionProblem() const { return descriptionProblem_; }
    QComboBox* priorityPicker() const { return priority_; }
    QWidget* actionsSection() const { return actions_; }
    QWidget* editSection() const { return editSection_; }
    QWidget* summarySection() const { return summary_; }
    QWidget* subtasksSection() const { return subtasks_; }
    MiniDesignNotice* noticeView() const { return notice_; }
    MiniDesignNotice* errorView() const { return error_; }
    AskQuibbButton* askButton() const { return ask_; }
    QWidget* updating() const { return updating_; }
    MiniDesignLoading* skeleton() const { return skeleton_; }

    // Saves `edit`, or completes the task without one.
    void submit(std::optional<NativeTodoistEdit> edit);
    void beginEditing();
    // Fills the edit form (tests, and the form's own fields).
    void setEdit(NativeTodoistEdit edit);

private:
    void render();
    void renderSummary();

    TodoistTaskScreen& screen_;
    NotesSession& session_;
    NativeTodoistDetailStore* store_;
    bool editing_ = false;
    NativeTodoistEdit edit_{QString(), QString(), QStringLiteral("p4")};
    QWidget* taskBlock_;
    QWidget* summary_;
    QVBoxLayout* summaryLayout_;
    QWidget* actions_;
    MiniDesignAction* complete_;
    QLabel* review_;
    MiniDesignAction* editButton_;
    QWidget* editSection_;
    QLineEdit* name_;
    QLabel* nameProblem_;
    QLabel* descriptionProblem_;
    QPlainTextEdit* description_;
    QComboBox* priority_;
    MiniDesignAction* save_;
    MiniDesignAction* cancel_;
    QWidget* subtasks_;
    QVBoxLayout* subtasksLayout_;
    QLabel* childrenError_;
    AskQuibbButton* ask_;
    QWidget* updating_;
    MiniDesignLoading* skeleton_;
    MiniDesignNotice* notice_;
    MiniDesignNotice* error_;
    MiniDesignAction* refresh_;
    bool syncingForm_ = false;
    QByteArray summaryOf_;
};

} // namespace tessary

#pragma once

#include "Tessary/features/google/ui/GoogleScreenParts.h"
#include "Tessary/features/google/GoogleTaskScreens.h"
#include "Tessary/ui/miniapp/MiniAppSession.h"
#include "Tessary/ui/miniapp/NativeMiniAppPresentation.h"
#include "TessaryCore/google/GoogleTaskStores.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tessary {

class MiniAppPageStack;

class MiniAppFact;
class MiniDesignAction;
class MiniDesignEmpty;
class MiniDesignLoading;
class MiniDesignNotice;
class GoogleTaskListRows;
class GoogleTaskRows;
class PaintedListView;

// One task's page, drawn from its shared control; re-reads the task each time it comes on screen.
class GoogleTaskDetailView : public MiniAppPage {
    Q_OBJECT
public:
    // The view owns `screen`.
    GoogleTaskDetailView(TaskDetailScreen* screen, MiniAppSession& session, DeviceCalendar device,
                         QWidget* parent = nullptr);

    GoogleTaskDetailStore& model() { return model_; }
    MiniDesignAction* statusButton() const { return status_; }
    MiniDesignAction* checkButton() const { return check_; }
    QLabel* notice() const { return notice_; }
    QPushButton* parentLink() const { return parentLink_; }
    MiniDesignNotice* errorNotice() const { return error_; }
    QLabel* titleLabel() const { return title_; }
    QString title() const override { return windowTitle(); }

private:
    void render();
    void openParent();

    TaskDetailScreen& screen_;
    MiniAppSession& session_;
    DeviceCalendar device_;
    GoogleTaskDetailStore& model_;
    QLabel* title_;
    QLabel* state_;
    QWidget* facts_;
    QVBoxLayout* factsLayout_;
    QLabel* notes_;
    MiniDesignAction* status_;
    QLabel* notice_;
    MiniDesignAction* check_;
    QPushButton* parentLink_;
    MiniDesignNotice* error_;
    MiniDesignAction* retry_;
};

// The page behind "View parent task": a skeleton until the parent is read, then its task page.
class GoogleParentTaskView : public MiniAppPage {
    Q_OBJECT
public:
    // The view owns `screen`.
    GoogleParentTaskView(TaskParentScreen* screen, MiniAppSession& session, DeviceCalendar device,
                         QWidget* parent = nullptr);

    GoogleParentTaskStore& model() { return model_; }
    GoogleTaskDetailView* detail() const { return detail_; }
    QString title() const override { return windowTitle(); }

private:
    void render();

    TaskParentScreen& screen_;
    MiniAppSession& session_;
    DeviceCalendar device_;
    GoogleParentTaskStore& model_;
    QVBoxLayout* layout_;
    MiniDesignLoading* loading_;
    MiniDesignNotice* error_;
    MiniDesignAction* retry_;
    QPointer<GoogleTaskDetailView> detail_;
};

// The tasks of one list: search, open tasks, the completed group, paging at the end; a row opens
// its task's page.
class GoogleTaskCollectionView : public QWidget {
    Q_OBJECT
public:
    // The view owns `screen`.
    GoogleTaskCollectionView(TaskCollectionScreen* screen, MiniAppSession& session, DeviceCalendar device,
                             QWidget* parent = nullptr);

    GoogleTaskCollectionStore& model() { return model_; }
    PaintedListView* list() const { return list_; }
    GoogleTaskRows* rows() const { return rows_; }
    QLineEdit* search() const { return search_; }
    MiniDesignNotice* notice() const { return notice_; }
    MiniDesignEmpty* empty() const { return empty_; }
    QLabel* note() const { return note_; }
    const std::optional<MiniAppLoadVisit::Outcome>& outcome() const { return outcome_; }
    // Opens the page of the task at `row` of the list, when that row is a task; the completed
    // group's row expands or collapses the group.
    void open(int row);
    // A click at `inRow` (row coordinates): on a task's completion mark it changes the task's status.

private:
    void render();
    void loadMoreAtEnd();

    TaskCollectionScreen& screen_;
    MiniAppSession& session_;
    DeviceCalendar device_;
    GoogleTaskCollectionStore& model_;
    LoadOutcomeReport report_;
    std::optional<MiniAppLoadVisit::Outcome> outcome_;
    QLineEdit* search_;
    QLabel* note_;
    MiniDesignLoading* loading_;
    MiniDesignNotice* notice_;
    MiniDesignAction* retry_;
    MiniDesignEmpty* empty_;
    GoogleTaskRows* rows_;
    PaintedListView* list_;
};

// The Tasks screen inside its gate, the first page of its stack: the task lists, the chooser and
// the chosen list's tasks.
class GoogleTaskListsView : public MiniAppPage {
    Q_OBJECT
public:
    // The view owns `screen`.
    GoogleTaskListsView(TaskListsScreen* screen, MiniAppSession& session, DeviceCalendar device = {},
                        QWidget* parent = nullptr);

    GoogleTaskListsStore& model() { return model_; }
    QPushButton* chooserButton() const { return chooserButton_; }
    QPushButton* refreshButton() const { return refresh_; }
    MiniDesignNotice* notice() const { return notice_; }
    MiniDesignEmpty* empty() const { return empty_; }
    GoogleTaskCollectionView* collection() const { return collection_; }
    // The stack the page sits in, where the task pages go.
    MiniAppPageStack* pages() const;
    QString title() const override { return QStringLiteral("Google Tasks"); }
    // The chooser of lists.
    QWidget* chooser() const { return chooser_; }
    PaintedListView* chooserList() const { return chooserList_; }
    GoogleTaskListRows* chooserRows() const { return chooserRows_; }
    bool choosingList() const { return choosing_.value(); }
    void setChoosingList(bool choosing);
    const std::optional<MiniAppLoadVisit::Outcome>& outcome() const { return outcome_; }

private:
    void render();
    void loadMoreAtEnd();

    TaskListsScreen& screen_;
    MiniAppSession& session_;
    DeviceCalendar device_;
    GoogleTaskListsStore& model_;
    NativeMiniAppPresentation<bool> choosing_;
    LoadOutcomeReport report_;
    std::optional<MiniAppLoadVisit::Outcome> outcome_;
    QStackedWidget* faces_;
    QWidget* main_;
    QPushButton* chooserButton_;
    QPushButton* refresh_;
    MiniDesignNotice* notice_;
    MiniDesignAction* retry_;
    QVBoxLayout* area_;
    MiniDesignLoading* loading_;
    MiniDesignEmpty* empty_;
    QPointer<GoogleTaskCollectionView> collection_;
    QWidget* chooser_;
    GoogleTaskListRows* chooserRows_;
    PaintedListView* chooserList_;
    MiniDesignNotice* chooserError_;
    MiniDesignAction* chooserRetry_;
};

} // namespace tessary

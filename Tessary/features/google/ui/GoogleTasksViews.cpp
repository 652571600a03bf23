/*
 * Builds the Tasks pages: the lists screen with its chooser, the collection of the chosen list, a
 * task's page and its parent's page. User actions go to the store or the screen object, and the
 * store's changed signal leads back to render, which sets the widgets from the store's current
 * state. Constructors call render once themselves, as the signal covers later changes only. The
 * lists screen builds a collection for the chosen list, the collection pushes a task's page, and
 * that page can push the parent's, which embeds a task page once loaded.
 */
#include "Tessary/features/google/ui/GoogleTasksViews.h"

#include "Tessary/features/google/ui/GoogleTaskRows.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/PaintedListView.h"

#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessary {

namespace {

using Status = NativeGoogleTask::Status;

QFont serifTitle()
{
    QFont font(QStringLiteral("serif"));
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    return font;
}

MiniDesignAction* secondaryAction(const QString& title, std::function<void()> action, QWidget* parent)
{
    return new MiniDesignAction(title, std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
                                std::move(action), parent);
}

} // namespace

// ---- one task's page ----

GoogleTaskDetailView::GoogleTaskDetailView(TaskDetailScreen* screen, MiniAppSession& session, DeviceCalendar device,
                                           QWidget* parent)
    : MiniAppPage(screen, parent), screen_(*screen), session_(session), device_(std::move(device)),
      model_(screen->store())
{
    // The constructor already reads the store through the screen and keeps references to both, so
    // the screen must not be null and must outlive the page's use of it.
    screen->attach(this);
    setWindowTitle(QStringLiteral("Task"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::reader, this);
    outer->addWidget(page);
    QVBoxLayout* column = page->column();

    title_ = new QLabel(page);
    // A QLabel guesses the format by default; plain text makes markup in a title show as typed.
    // The notes and the notice are set the same way.
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    title_->setFont(titleFont);
    state_ = new QLabel(page);
    facts_ = new QWidget(page);
    // This layout stays empty here, because render rebuilds the facts from the task.
    factsLayout_ = new QVBoxLayout(facts_);
    factsLayout_->setContentsMargins(0, 0, 0, 0);
    notes_ = new QLabel(page);
    notes_->setTextFormat(Qt::PlainText);
    notes_->setWordWrap(true);
    notes_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The title is left empty, as render sets it from the model; the check button below works the
    // same way.
    status_ = secondaryAction(
        QString(), [this] { model_.changeStatus(); }, page);
    notice_ = new QLabel(page);
    notice_->setTextFormat(Qt::PlainText);
    notice_->setAccessibleDescription(QStringLiteral("Updates frequently"));
    check_ = secondaryAction(
        QString(), [this] { model_.checkStatus(); }, page);
    auto* ask = new AskQuibbButton(
        session_.assistantName(), std::nullopt, [this] { session_.ask(model_.handoff()); }, page);
    parentLink_ = new QPushButton(QStringLiteral("View parent task"), page);
    connect(parentLink_, &QPushButton::clicked, this, &GoogleTaskDetailView::openParent);
    error_ = new MiniDesignNotice(
        QStringLiteral("Task couldn’t refresh"),
        QStringLiteral("Current details couldn’t load. Previously loaded values remain available."),
        QStringLiteral("checklist"), page);
    retry_ = secondaryAction(
        QStringLiteral("Try again"), [this] { screen_.readAgain(); }, page);

    auto* section = new QWidget(page);
    auto* sectionLayout = new QVBoxLayout(section);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(title_), static_cast<QWidget*>(state_), facts_,
                       static_cast<QWidget*>(notes_), static_cast<QWidget*>(status_), static_cast<QWidget*>(notice_),
                       static_cast<QWidget*>(check_), static_cast<QWidget*>(ask)})
        sectionLayout->addWidget(w);
    column->addWidget(new MiniAppSection(std::nullopt, section, page));
    column->addWidget(parentLink_, 0, Qt::AlignLeft);
    column->addWidget(error_);
    column->addWidget(retry_);
    column->addStretch();

    // Connected before the first render, which shows the task as it stands now; later changes
    // arrive by the signal.
    connect(&model_, &ChangeNotifier::changed, this, &GoogleTaskDetailView::render);
    render();
}

void GoogleTaskDetailView::render()
{
    // The control is dereferenced without a test, so the model must hold a task before this page
    // is built. GoogleParentTaskView waits for one for that reason.
    const auto& control = *model_.control();
    const NativeGoogleTask& task = control.task();
    title_->setText(model_.title());
    state_->setText(model_.stateText());
    // The old facts are cleared first, or every change of the store would add another copy of the
    // dates.
    emptyLayout(factsLayout_);
    if (const auto due = model_.scheduledDate())
        factsLayout_->addWidget(new MiniAppFact(QStringLiteral("Scheduled date"), *due, facts_));
    if (const auto done = model_.completedDate())
        factsLayout_->addWidget(new MiniAppFact(QStringLiteral("Completed"), *done, facts_));
    // Visibility follows whether notes exist, not whether they hold text: notes that are present
    // but empty keep their label.
    notes_->setVisible(task.notes.has_value());
    notes_->setText(task.notes.value_or(QString()));
    status_->setTitle(model_.statusButtonTitle());
    status_->setEnabled(model_.statusButtonEnabled());
    notice_->setVisible(control.notice().has_value());
    notice_->setText(control.notice().value_or(QString()));
    // The check is offered while a change is unconfirmed, and disabled while the control is busy
    // so that it can't be pressed again meanwhile.
    check_->setVisible(control.uncertain());
    check_->setTitle(model_.checkButtonTitle());
    check_->setEnabled(!control.busy());
    parentLink_->setVisible(task.parent.has_value());
    // The error stands beneath the task's values instead of replacing them, so what was loaded
    // stays readable.
    error_->setVisible(model_.error());
    retry_->setVisible(model_.error());
}

void GoogleTaskDetailView::openParent()
{
    // A copy, so the id used below does not depend on the task staying unchanged.
    const auto parent = model_.control()->task().parent;
    MiniAppPageStack* stack = MiniAppPageStack::of(this);
    // Both are tested before openParent runs on the screen, so no screen is opened that could not
    // be shown.
    if (!parent || !stack)
        return;
    stack->push(new GoogleParentTaskView(screen_.openParent(*parent), session_, device_), QStringLiteral("Task"));
}

// ---- the parent's page ----

GoogleParentTaskView::GoogleParentTaskView(TaskParentScreen* screen, MiniAppSession& session, DeviceCalendar device,
                                           QWidget* parent)
    : MiniAppPage(screen, parent), screen_(*screen), session_(session), device_(std::move(device)),
      model_(screen->store())
{
    screen->attach(this);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(20, 20, 20, 20);
    // The loading, error and retry widgets are built together; render decides which are visible.
    loading_ = new MiniDesignLoading(QStringLiteral("Loading parent task"), 4, this);
    error_ =
        new MiniDesignNotice(QStringLiteral("Parent task couldn’t load"),
                             QStringLiteral("Check your connection and try again."), QStringLiteral("checklist"), this);
    retry_ = secondaryAction(
        QStringLiteral("Try again"), [this] { screen_.readAgain(); }, this);
    layout_->addWidget(loading_);
    layout_->addWidget(error_);
    layout_->addWidget(retry_);
    layout_->addStretch();
    connect(&model_, &ChangeNotifier::changed, this, &GoogleParentTaskView::render);
    render();
}

// Has three states: loading while there is neither a task nor an error, the notice with its retry
// after a failed read, and the detail page once a task is there. An error that comes after the
// task has loaded is left to the detail page.
void GoogleParentTaskView::render()
{
    const bool shown = model_.control() != nullptr;
    loading_->setVisible(!shown && !model_.error());
    error_->setVisible(!shown && model_.error());
    retry_->setVisible(!shown && model_.error());
    // The detail page is built once. Later calls leave it alone, because it follows its own store,
    // and building it again would lose its scroll position.
    if (shown && !detail_) {
        // The margins served the loading and error widgets; the detail page brings its own layout
        // and would otherwise be inset twice.
        layout_->setContentsMargins(0, 0, 0, 0);
        detail_ = new GoogleTaskDetailView(screen_.openDetail(), session_, device_, this);
        // Put above the hidden widgets with stretch 1, so it takes the height ahead of the
        // trailing stretch, whose factor is 0.
        layout_->insertWidget(0, detail_, 1);
    }
}

// ---- the tasks of one list ----

GoogleTaskCollectionView::GoogleTaskCollectionView(TaskCollectionScreen* screen, MiniAppSession& session,
                                                   DeviceCalendar device, QWidget* parent)
    : QWidget(parent), screen_(*screen), session_(session), device_(std::move(device)), model_(screen->store())
{
    // The view becomes the screen's parent, so deleting the view when another list is chosen also
    // deletes that list's screen.
    screen->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search loaded tasks"));
    search_->setClearButtonEnabled(true);
    // Each edit of the text goes straight to the store, which holds the query; the view does no
    // filtering itself.
    connect(search_, &QLineEdit::textChanged, &model_, &GoogleTaskCollectionStore::setQuery);
    note_ = new QLabel(QStringLiteral("Search and completion groups cover loaded tasks."), this);
    loading_ = new MiniDesignLoading(QStringLiteral("Loading tasks"), 4, this);
    // Both texts are empty because render fills them from the model.
    notice_ = new MiniDesignNotice(QString(), QString(), QStringLiteral("checklist"), this);
    retry_ = secondaryAction(
        QStringLiteral("Try again"), [this] { screen_.readAgain(); }, this);
    empty_ = new MiniDesignEmpty(QStringLiteral("checklist"), QString(),
                                 QStringLiteral("Try another search or task list."), std::nullopt, serifTitle(), this);
    // The rows must exist before the first render, which asks them whether there are tasks to
    // show.
    rows_ = new GoogleTaskRows(model_, device_, this);
    list_ = new PaintedListView(this);
    onPage(list_);
    list_->setItemDelegate(googleTaskPainter(list_));
    list_->setModel(rows_);
    // Clicks and activation both lead to open, so the two ways of choosing a row behave alike.
    connect(list_, &PaintedListView::clicked, this, [this](const QModelIndex& index, QPoint) { open(index.row()); });
    connect(list_, &PaintedListView::activated, this, [this](const QModelIndex& index) { open(index.row()); });
    // Rows coming or going may bring the progress row into view.
    connect(rows_, &QAbstractItemModel::rowsInserted, this, &GoogleTaskCollectionView::loadMoreAtEnd,
            Qt::QueuedConnection);
    connect(rows_, &QAbstractItemModel::rowsRemoved, this, &GoogleTaskCollectionView::loadMoreAtEnd,
            Qt::QueuedConnection);
    // Scrolling adds no rows to lay out, so this check runs directly while the ones above are
    // queued.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &GoogleTaskCollectionView::loadMoreAtEnd);
    for (QWidget* w : {static_cast<QWidget*>(search_), static_cast<QWidget*>(note_), static_cast<QWidget*>(loading_),
                       static_cast<QWidget*>(notice_), static_cast<QWidget*>(retry_), static_cast<QWidget*>(empty_)})
        layout->addWidget(w);
    layout->addWidget(list_, 1);

    connect(&model_, &ChangeNotifier::changed, this, &GoogleTaskCollectionView::render);
    // Coming back to the foreground reads the list again, but not while this view is hidden, for
    // instance behind the chooser.
    onForeground(this, [this] { screen_.readAgain(); });
    render();
}

void GoogleTaskCollectionView::render()
{
    note_->setVisible(model_.showsNote());
    loading_->setVisible(model_.showsSkeleton());
    notice_->setVisible(model_.error());
    retry_->setVisible(model_.error());
    notice_->titleView()->setText(model_.noticeTitle());
    notice_->messageView()->setText(model_.noticeMessage());
    // An empty list is declared only when nothing is loading and no error stands; until then the
    // absence of tasks proves nothing.
    empty_->setVisible(rows_->noTasks() && !model_.loading() && !model_.error());
    empty_->titleView()->setText(model_.emptyTitle());
    outcome_ = model_.outcome();
    report_.report(this, outcome_);
    // The progress row on screen asks for the next page, once the list has laid out.
    QMetaObject::invokeMethod(this, &GoogleTaskCollectionView::loadMoreAtEnd, Qt::QueuedConnection);
}

void GoogleTaskCollectionView::loadMoreAtEnd()
{
    // Without a progress row there is no further page. The loading test matters because render
    // queues this check after every change, including changes made during a load.
    if (!model_.showsProgressRow() || model_.loading() || !isVisible())
        return;
    // The progress row is the last one; it loads the next page once any of it is in view.
    const QRect progress = list_->visualRect(list_->rowCount() - 1);
    // visualRect is in viewport coordinates, so scrolling is already counted: in a 600-pixel
    // viewport a row at 580 loads the next page and one at 600 does not. Rows that arrive queue
    // the check again, so a short list keeps loading until the progress row leaves the view or
    // goes away.
    if (progress.isValid() && progress.top() < list_->viewport()->height())
        screen_.more();
}

void GoogleTaskCollectionView::open(int row)
{
    // Guards against an index that no longer fits the model, such as -1 from an invalid index.
    if (row < 0 || row >= rows_->rowCount())
        return;
    if (rows_->kind(row) == GoogleTaskRows::Kind::group) {
        // The group row is a switch: the new state goes to the store, and the rows follow from its
        // announced changes.
        model_.setShowCompleted(!model_.showCompleted());
        return;
    }
    const auto control = rows_->control(row);
    MiniAppPageStack* stack = MiniAppPageStack::of(this);
    // The progress row has no control and ends here, as does a view that is not inside a page
    // stack.
    if (!control || !stack)
        return;
    // The row's shared control is handed on, so the page starts from the task already loaded.
    auto* page = new GoogleTaskDetailView(screen_.openTask(control, device_), session_, device_);
    stack->push(page, page->windowTitle());
}

// ---- the screen ----

GoogleTaskListsView::GoogleTaskListsView(TaskListsScreen* screen, MiniAppSession& session, DeviceCalendar device,
                                         QWidget* parent)
    : MiniAppPage(screen, parent), screen_(*screen), session_(session), device_(std::move(device)),
      model_(screen->store()), choosing_(this)
{
    screen->attach(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Two faces share one place: the chosen list's tasks and the chooser. render picks the one
    // shown.
    faces_ = new QStackedWidget;
    outer->addWidget(readableWidth(faces_, MiniDesignPageLayout::list));

    main_ = new QWidget(faces_);
    auto* layout = new QVBoxLayout(main_);
    layout->setContentsMargins(24, 8, 24, 0);
    auto* header = new QHBoxLayout;
    chooserButton_ = new QPushButton(main_);
    chooserButton_->setFlat(true);
    chooserButton_->setAccessibleName(QStringLiteral("Task list"));
    QFont headerFont = chooserButton_->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.4);
    chooserButton_->setFont(headerFont);
    // The blue chevron follows the list's name.
    setSymbolIcon(chooserButton_, QStringLiteral("chevron.down"), Palette::systemBlue(),
                  MiniDesignText::pointSize(TextStyle::caption));
    // A button puts its icon before its text in reading order, so reversing the direction places
    // the chevron after the name.
    chooserButton_->setLayoutDirection(Qt::RightToLeft);
    connect(chooserButton_, &QPushButton::clicked, this, [this] { setChoosingList(true); });
    refresh_ = new QPushButton(QStringLiteral("Refresh task lists"), main_);
    connect(refresh_, &QPushButton::clicked, this, [this] { screen_.readAgain(); });
    header->addWidget(chooserButton_);
    header->addStretch();
    header->addWidget(refresh_);
    layout->addLayout(header);
    notice_ = new MiniDesignNotice(QStringLiteral("Task lists couldn’t refresh"),
                                   QStringLiteral("Previously loaded tasks remain available."),
                                   QStringLiteral("checklist"), main_);
    retry_ = secondaryAction(
        QStringLiteral("Try again"), [this] { screen_.readAgain(); }, main_);
    layout->addWidget(notice_);
    layout->addWidget(retry_);
    // render inserts the collection at the top of this layout, above the loading and empty
    // widgets, which are hidden while a list is selected and has tasks to show.
    area_ = new QVBoxLayout;
    loading_ = new MiniDesignLoading(QStringLiteral("Loading task lists"), 4, main_);
    empty_ = new MiniDesignEmpty(QStringLiteral("checklist"), QStringLiteral("No task lists yet"),
                                 QStringLiteral("Task lists shared with Quibb will appear here."), std::nullopt,
                                 serifTitle(), main_);
    area_->addWidget(loading_);
    area_->addWidget(empty_);
    layout->addLayout(area_, 1);
    faces_->addWidget(main_);

    chooser_ = new QWidget(faces_);
    auto* chooserLayout = new QVBoxLayout(chooser_);
    chooserLayout->setContentsMargins(24, 8, 24, 0);
    auto* bar = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("Close"), chooser_);
    connect(close, &QPushButton::clicked, this, [this] { setChoosingList(false); });
    bar->addWidget(close);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("Task lists"), chooser_));
    bar->addStretch();
    chooserLayout->addLayout(bar);
    chooserRows_ = new GoogleTaskListRows(model_, this);
    chooserList_ = new PaintedListView(chooser_);
    onPage(chooserList_);
    chooserList_->setItemDelegate(googleTaskPainter(chooserList_));
    chooserList_->setModel(chooserRows_);
    // Serves clicks and activation alike. The progress row has no id, so choosing it leaves the
    // chooser open; a list is selected first, then the chooser closes onto it.
    const auto choose = [this](const QModelIndex& index) {
        if (const auto id = chooserRows_->listID(index.row())) {
            model_.select(*id);
            setChoosingList(false);
        }
    };
    connect(chooserList_, &PaintedListView::clicked, this, choose);
    connect(chooserList_, &PaintedListView::activated, this, choose);
    connect(chooserList_->verticalScrollBar(), &QScrollBar::valueChanged, this, &GoogleTaskListsView::loadMoreAtEnd);
    // Queued, so that the new rows are laid out before the position of the progress row is
    // measured.
    connect(chooserRows_, &QAbstractItemModel::rowsInserted, this, &GoogleTaskListsView::loadMoreAtEnd,
            Qt::QueuedConnection);
    chooserError_ = new MiniDesignNotice(QStringLiteral("Task lists couldn’t load"),
                                         QStringLiteral("Check your connection and try again."),
                                         QStringLiteral("checklist"), chooser_);
    chooserRetry_ = secondaryAction(
        QStringLiteral("Try again"), [this] { screen_.readAgain(); }, chooser_);
    chooserLayout->addWidget(chooserList_, 1);
    chooserLayout->addWidget(chooserError_);
    chooserLayout->addWidget(chooserRetry_);
    faces_->addWidget(chooser_);

    connect(&model_, &ChangeNotifier::changed, this, &GoogleTaskListsView::render);
    render();
}

MiniAppPageStack* GoogleTaskListsView::pages() const
{
    return MiniAppPageStack::of(this);
}

void GoogleTaskListsView::setChoosingList(bool choosing)
{
    // Refused while the mini app is put away.
    if (choosing_.set(choosing)) {
        render();
        // Once the chooser has laid out, its progress row may be in view.
        QMetaObject::invokeMethod(this, &GoogleTaskListsView::loadMoreAtEnd, Qt::QueuedConnection);
    }
}

// Brings both faces up to date whichever is shown, then exchanges the collection if the selection
// calls for it. It runs on each store change and when the chooser opens or closes, so it must be
// harmless to repeat.
void GoogleTaskListsView::render()
{
    const auto selected = model_.selected();
    chooserButton_->setVisible(!model_.lists().empty());
    chooserButton_->setText(model_.headerTitle());
    chooserButton_->setAccessibleDescription(model_.headerValue());
    refresh_->setEnabled(!model_.loading());
    notice_->setVisible(model_.error());
    retry_->setVisible(model_.error());

    // Another list gets a collection with fresh state; the same one keeps its own.
    if (collection_ && (!selected || collection_->model().list().id != selected->id)) {
        // Hidden at once because deleteLater keeps the view alive until the event loop runs, and
        // it would otherwise share the area with its successor for a moment.
        collection_->hide();
        collection_->deleteLater();
        // Clearing the pointer lets the next step build the new collection in this same call.
        collection_ = nullptr;
    }
    if (selected && !collection_) {
        collection_ = new GoogleTaskCollectionView(screen_.openList(*selected), session_, device_, main_);
        // Stretch 1 gives the collection the free height of the area.
        area_->insertWidget(0, collection_, 1);
    }
    // The skeleton is for the time before any list is selected; afterwards the collection shows
    // its own loading state.
    loading_->setVisible(!selected && model_.showsSkeleton());
    empty_->setVisible(model_.showsEmpty());

    // The same error is set on the chooser as on the main face, so it can be seen and retried from
    // either.
    chooserError_->setVisible(model_.error());
    chooserRetry_->setVisible(model_.error());
    faces_->setCurrentWidget(choosing_.value() ? chooser_ : main_);

    outcome_ = model_.outcome();
    report_.report(this, outcome_);
    // Queued so that the face just chosen is laid out before the chooser's progress row is
    // measured.
    QMetaObject::invokeMethod(this, &GoogleTaskListsView::loadMoreAtEnd, Qt::QueuedConnection);
}

void GoogleTaskListsView::loadMoreAtEnd()
{
    // Further lists load as the chooser's progress row, its last, comes into view.
    if (!choosing_.value() || !model_.showsProgressRow() || model_.loading() || !chooserList_->isVisible())
        return;
    const QRect progress = chooserList_->visualRect(chooserList_->rowCount() - 1);
    // An invalid rectangle means the row has no place on screen. Otherwise its top edge decides,
    // so a partly visible row is enough to ask for more.
    if (progress.isValid() && progress.top() < chooserList_->viewport()->height())
        screen_.more();
}

} // namespace tessary

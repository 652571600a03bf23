#include "Tessary/features/notes/ui/NativeTodoistView.h"

#include "Tessary/features/notes/NotesSession.h"
#include "Tessary/features/notes/NotesStyle.h"
#include "Tessary/features/notes/ui/NotesBlocks.h"
#include "Tessary/features/notes/ui/NotesRows.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniAppIcon.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/miniapp/NativeNotesReader.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

// The raw values the edit form's priority box stores, in the order it lists them; the wording
// beside each comes from priorityOption().
const char* const priorities[] = {"p1", "p2", "p3", "p4"};

} // namespace

// ---- presentation ----

QString NativeTodoistPresentation::priorityOption(const QString& priority)
{
    // Only the two ends of the scale are explained: "p1" gives "P1 · Highest", "p4" gives "P4 ·
    // Normal", and "p2" just "P2". A value outside the four is shown in capitals as it is.
    const QString upper = priority.toUpper();
    if (priority == u"p1")
        return upper + QStringLiteral(" · Highest");
    if (priority == u"p4")
        return upper + QStringLiteral(" · Normal");
    return upper;
}

// A priority other than p1, p2 or p3 falls through to the secondary text colour, so p4 and unknown
// values look alike.
QColor NativeTodoistPresentation::priorityColour(const QString& priority)
{
    if (priority == u"p1")
        return Palette::systemRed().current();
    if (priority == u"p2")
        return NotesStyle::systemOrange().current();
    if (priority == u"p3")
        return Palette::systemBlue().current();
    return Palette::secondaryText().current();
}

// The task travels as a reference by source and id, with its content as the title; the description
// and other fields are not put into the handoff.
QuibbHandoff NativeTodoistPresentation::handoff(const NativeTodoistTask& task)
{
    QuibbHandoff handoff;
    handoff.question = QStringLiteral("Help me review this task.");
    handoff.title = task.content;
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::todoist;
    source.id = task.id;
    handoff.source = source;
    handoff.behavior = QuibbHandoff::Behavior::holdQuestion;
    return handoff;
}

// ---- rows ----

TodoistTaskRows::TodoistTaskRows(const TodoistTasksStore& model, QObject* parent) : ListRows(parent), model_(model)
{
    // Two signals with separate work: rowsChanged brings edits to the list itself, while changed
    // tells that the list may have to appear or vanish, or the progress row come or go. The sync()
    // below covers what the store already holds, for which no signal will come.
    connect(&model_, &RowsNotifier::rowsChanged, this, &TodoistTaskRows::follow);
    connect(&model_, &ChangeNotifier::changed, this, &TodoistTaskRows::sync);
    sync();
}

// The list is flat, so a valid parent has no children. The progress row follows the tasks: with 20
// tasks and more to come there are 21 rows, and row 20 is the progress row.
int TodoistTaskRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : followedCount() + (progress_ ? 1 : 0);
}

// Null for the progress row and for a row out of range. Both counts are checked because they can
// differ: while the list is hidden the followed count is 0 although the store may still hold
// tasks. The pointer leads into the store's own list, so use it at once and don't keep it across a
// store change.
const NativeTodoistTask* TodoistTaskRows::task(int row) const
{
    return row >= 0 && row < followedCount() && size_t(row) < model_.tasks().size() ? &model_.tasks()[size_t(row)]
                                                                                    : nullptr;
}

// Tasks count as an answer only when the account is connected and the store has loaded; until then
// the model reports no task rows.
bool TodoistTaskRows::answersShown() const
{
    return model_.connected() && model_.loaded();
}

// Changes that come while the rows are hidden are dropped, not queued. Nothing is lost, because
// sync() takes the store's whole list when the rows are shown again.
void TodoistTaskRows::follow(const std::vector<RowChange>& changes)
{
    // While the list answers another view or search, its rows are not shown; the first page of the
    // one shown brings them all at once.
    if (shown_)
        applyRowChanges(changes);
}

// The order of the three steps matters, since the progress row's index is followedCount(). It is
// removed while the old count still holds, then the task rows are reset, and only then is it
// inserted after the new count. Going from 20 shown tasks to hidden, row 20 is removed first and
// then the list is reset to 0.
void TodoistTaskRows::sync()
{
    const bool shown = answersShown();
    // An error takes the progress row away even if the store has more pages, so the list doesn't
    // seem to be loading after a failure.
    const bool progress = shown && model_.more() && !model_.error();
    if (progress_ && !progress) {
        // rowCount() reads progress_, so the flag must change between the begin and end calls;
        // otherwise attached views would see a count that disagrees with the announced change.
        beginRemoveRows({}, followedCount(), followedCount());
        progress_ = false;
        endRemoveRows();
    }
    // Reset only when visibility flips. Ordinary additions and removals arrive through follow(),
    // and a reset for those would cost the view its scroll position and selection.
    if (shown != shown_) {
        shown_ = shown;
        applyRowChange({RowChange::Kind::reset, 0, shown ? qsizetype(model_.tasks().size()) : 0});
    }
    if (progress && !progress_) {
        beginInsertRows({}, followedCount(), followedCount());
        progress_ = true;
        endInsertRows();
    }
}

QVariant TodoistTaskRows::data(const QModelIndex& index, int role) const
{
    const NativeTodoistTask* t = task(index.row());
    if (!t) {
        // Without a task, only the index just after the tasks can be valid, and only while the
        // progress row is there. Any other row answers with an empty value.
        if (index.row() != followedCount() || !progress_)
            return {};
        if (role == NotesRow::kindRole)
            return int(NotesRow::Kind::progress);
        if (role == Qt::DisplayRole)
            return QStringLiteral("Loading more tasks…");
        return {};
    }
    switch (role) {
    case NotesRow::kindRole: return int(NotesRow::Kind::task);
    case Qt::DisplayRole: return t->content;
    case NotesRow::linesRole: {
        // The project name comes first, then the due date and the repeat rule if the task has
        // them. A task with neither has the one line.
        QStringList lines{model_.projectName(t->projectId)};
        if (t->dueDate)
            lines << NativeTodoistDate::label(t->dueDate);
        if (const auto repeats = t->recurring.label())
            lines << *repeats;
        return lines;
    }
    case NotesRow::symbolRole: return t->checked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
    case NotesRow::tintRole: return NativeTodoistPresentation::priorityColour(t->priority);
    // p4 is the normal priority and gets no badge, which keeps the badge for tasks that stand out.
    // The accessible text below leaves it out too.
    case NotesRow::badgeRole: return t->priority == u"p4" ? QString() : t->priority.toUpper();
    // Says in words what the row shows by colour, badge and symbol. A checked p1 task "Buy milk"
    // reads "Buy milk, Priority P1, completed".
    case Qt::AccessibleTextRole: {
        QString text = t->content;
        if (t->priority != u"p4")
            text += QStringLiteral(", Priority ") + t->priority.toUpper();
        if (t->checked)
            text += QStringLiteral(", completed");
        return text;
    }
    case Qt::CheckStateRole: return t->checked ? Qt::Checked : Qt::Unchecked;
    default: return {};
    }
}

// ---- tasks ----

NativeTodoistView::NativeTodoistView(TodoistTasksScreen& screen, QWidget* parent)
    : NotesListPage(screen, parent), screen_(screen), model_(&screen.model()), rows_(new TodoistTaskRows(*model_, this))
{
    QVBoxLayout* layout = addSearch(QStringLiteral("Search tasks"));
    connect(search_, &QLineEdit::textChanged, &screen_, &TodoistTasksScreen::setSearch);
    addNotice(layout, QStringLiteral("Todoist"), [this] { openManage(); });

    header_ = new QWidget(this);
    auto* headerLayout = paddedColumn(header_, {20, 8, 20, 4}, 8);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(new MiniAppIcon(QStringLiteral("todoist"), 22, QStringLiteral("Todoist"), header_));
    date_ = notesLabel(QString(), MiniDesignText::font(TextStyle::subheadline), true, header_);
    titleRow->addWidget(date_, 1);
    headerLayout->addLayout(titleRow);
    auto* picker = paddedRow(nullptr, {0, 4, 0, 4}, 8);
    // Records each chip in chips_, where chip() later finds it by title. An empty action leaves
    // the click unconnected, as for Projects and Filters, whose handlers need the finished chip to
    // place their menus.
    const auto addChip = [&](const QString& title, std::function<void()> action) {
        auto* chip = new NotesChip(title, Palette::systemRed(), false, header_);
        // The view decides which chip is selected, never a click by itself.
        chip->setCheckable(false);
        if (action)
            connect(chip, &QAbstractButton::clicked, this, std::move(action));
        chips_ << chip;
        picker->addWidget(chip);
        return chip;
    };
    addChip(QStringLiteral("Today"), [this] { setView(QStringLiteral("today")); });
    addChip(QStringLiteral("All"), [this] { setView(QStringLiteral("all")); });
    projects_ = new QMenu(this);
    filters_ = new QMenu(this);
    NotesChip* projects = addChip(QStringLiteral("Projects"), {});
    NotesChip* filters = addChip(QStringLiteral("Filters"), {});
    // Opening the menu doesn't change the view, so the chip's selection is set again from the
    // store first. The menu opens at the chip's lower left corner; the view changes only when an
    // entry is chosen.
    connect(projects, &QAbstractButton::clicked, this, [this, projects] {
        projects->setSelected(model_->view().startsWith(u"project:"));
        projects_->popup(projects->mapToGlobal(QPoint(0, projects->height())));
    });
    connect(filters, &QAbstractButton::clicked, this, [this, filters] {
        filters->setSelected(model_->view().startsWith(u"filter:"));
        filters_->popup(filters->mapToGlobal(QPoint(0, filters->height())));
    });
    picker->addStretch(1);
    headerLayout->addLayout(picker);
    catalogError_ = notesLabel(QString(), MiniDesignText::font(TextStyle::caption), true, header_);
    catalogRetry_ = new MiniDesignAction(
        QStringLiteral("Retry projects & filters"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
        std::nullopt, [this] { screen_.retryCatalog(); }, header_);
    headerLayout->addWidget(catalogError_);
    headerLayout->addWidget(catalogRetry_, 0, Qt::AlignLeft);
    layout->addWidget(header_);

    layout = addList(QStringLiteral("Tasks"), rows_, nullptr, [this](int row) { open(row); });
    // Reaching the progress row asks for the next page, but only if newPageToken() gives a token
    // for the store's cursor. A missing cursor is passed on as an empty string.
    connect(list_, &NotesList::pagingShown, this, [this] {
        if (auto token = newPageToken(model_->cursor().value_or(QString())))
            screen_.more(std::move(*token));
    });
    empty_ = new MiniDesignEmpty(QStringLiteral("checklist"), QStringLiteral("No tasks returned"),
                                 QStringLiteral("Try another view."), std::nullopt, notesTitle3Font(), this);
    layout->addWidget(empty_);
    addLoadStates(layout, QStringLiteral("Loading tasks"), QStringLiteral("Refreshing tasks…"),
                  QStringLiteral("Couldn’t load tasks"), [this] { screen_.retry(); });

    connect(addBarButton(QStringLiteral("Manage Todoist")), &QToolButton::clicked, this, [this] { openManage(); });
    connect(model_, &ChangeNotifier::changed, this, &NativeTodoistView::render);
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, &MiniAppPage::refresh);
    // Sets the first state from what the store holds already; after this, render() runs on the
    // store's change signal.
    render();
}

// Matches the exact title. render() uses the result without a null check, so the titles there and
// in the constructor must be changed together.
NotesChip* NativeTodoistView::chip(const QString& title) const
{
    for (NotesChip* c : chips_)
        if (c->text() == title)
            return c;
    return nullptr;
}

// A view is a string: "today", "all", or "project:" or "filter:" followed by an id. render()
// selects the chips by these same values and prefixes. No widget is touched here; the chips follow
// when the store reports its change.
void NativeTodoistView::setView(const QString& view)
{
    screen_.setView(view);
}

// The progress row has no task, so activating it does nothing.
void NativeTodoistView::open(int row)
{
    if (const NativeTodoistTask* task = rows_->task(row))
        screen_.openTask(task->id);
}

void NativeTodoistView::fillMenus()
{
    const auto& catalog = model_->catalog();
    const NativeTodoistCatalog* now = catalog ? &*catalog : nullptr;
    if (now == menusFor_ && now)
        return;
    menusFor_ = now;
    projects_->clear();
    filters_->clear();
    if (!catalog)
        return;
    for (const auto& project : catalog->projects) {
        // The id is copied for the handler to capture, because the loop variable refers into the
        // catalog, which may be replaced before the entry is clicked.
        const QString id = project.id;
        projects_->addAction(project.name + (project.isShared ? QStringLiteral(" · Shared") : QString()), this,
                             [this, id] { setView(QStringLiteral("project:") + id); });
    }
    for (const auto& filter : catalog->filters) {
        const QString id = filter.id;
        filters_->addAction(filter.name, this, [this, id] { setView(QStringLiteral("filter:") + id); });
    }
}

void NativeTodoistView::render()
{
    // render() runs on every store change, so the title is compared with the last one and the bar
    // is told only of a real difference.
    if (const QString shown = model_->viewTitle(); shown != shownTitle_) {
        shownTitle_ = shown;
        emit barChanged();
    }
    const auto& connection = model_->connection();
    const bool connected = model_->connected();
    // The notice needs a connection record that says the account isn't connected. With no record
    // yet there is no status to tell, and no notice.
    notice_->show(connection && !connected ? std::optional(connection->status) : std::nullopt);
    header_->setVisible(connected);
    const QString& view = model_->view();
    // Today's view shows weekday, month and day in the system's time zone, read from the session's
    // clock. It is worked out at each render and not by a timer.
    date_->setText(view == u"today"
                       ? formatDateTemplate(screen_.session().clock().now(), u"EEEEMMMMd", QTimeZone::systemTimeZone())
                       : QStringLiteral("Todoist"));
    chip(QStringLiteral("Today"))->setSelected(view == u"today");
    chip(QStringLiteral("All"))->setSelected(view == u"all");
    chip(QStringLiteral("Projects"))->setSelected(view.startsWith(u"project:"));
    chip(QStringLiteral("Filters"))->setSelected(view.startsWith(u"filter:"));
    // Without a catalog the two menus would open empty, so their chips are off until it arrives.
    chip(QStringLiteral("Projects"))->setEnabled(model_->catalog().has_value());
    chip(QStringLiteral("Filters"))->setEnabled(model_->catalog().has_value());
    // The menus are made anew only for a new catalog, which replaces the record in place.
    if (!model_->catalog())
        menusFor_ = nullptr;
    else if (projects_->actions().size() != qsizetype(model_->catalog()->projects.size())
             || filters_->actions().size() != qsizetype(model_->catalog()->filters.size()))
        menusFor_ = nullptr;
    fillMenus();
    catalogError_->setVisible(model_->catalogError().has_value());
    catalogError_->setText(model_->catalogError().value_or(QString()));
    catalogRetry_->setVisible(model_->catalogError().has_value());

    const bool shown = connected && model_->loaded();
    const bool loading = model_->loading();
    // The row count is up to date here: the row model is made in the initializer list and so
    // connects to the store's change signal before this view does, and Qt calls slots in the order
    // of connection.
    list_->setVisible(shown && rows_->rowCount() > 0);
    // While a load runs, an empty list isn't called empty yet; the loading state stands for it.
    empty_->setVisible(shown && model_->tasks().empty() && !loading);
    // isVisibleTo() tells whether the label would show once the page does. isVisible() would be
    // false while the page itself is hidden, and the message would keep its old wording.
    if (empty_->isVisibleTo(this))
        empty_->messageView()->setText(model_->search().isEmpty() ? QStringLiteral("Try another view.")
                                                                  : QStringLiteral("Try another search."));
    showLoad(loading, !model_->tasks().empty(), model_->error());
    reportOutcome(model_->outcome());
}

// ---- one task ----

NativeTodoistDetailView::NativeTodoistDetailView(TodoistTaskScreen& screen, QWidget* parent)
    : MiniAppScrollPage(MiniDesignPageLayout::reader, &screen, parent), screen_(screen), session_(screen.session()),
      store_(&screen.store())
{
    QVBoxLayout* column = this->column();

    // Holds everything that needs a loaded task, so render() can hide it as one. The progress,
    // notice, error and refresh widgets are added to the column beside it and can still show
    // without a task.
    taskBlock_ = new QWidget(this);
    auto* block = flatColumn(taskBlock_, 28);
    auto* summaryContent = new QWidget(taskBlock_);
    summaryLayout_ = flatColumn(summaryContent, 12);
    summary_ = new MiniAppSection(std::nullopt, summaryContent, taskBlock_);
    block->addWidget(summary_);

    auto* actionsContent = new QWidget(taskBlock_);
    auto* actionsLayout = flatColumn(actionsContent, 12);
    complete_ = new MiniDesignAction(
        QStringLiteral("Complete task"), QStringLiteral("checkmark.circle"), MiniDesignActionKind::primary, false,
        std::nullopt, std::nullopt, [this] { submit(std::nullopt); }, actionsContent);
    review_ = notesLabel(QString(), MiniDesignText::font(TextStyle::caption), true, actionsContent);
    editButton_ = new MiniDesignAction(
        QStringLiteral("Edit task"), QStringLiteral("pencil"), MiniDesignActionKind::secondary, false, std::nullopt,
        std::nullopt, [this] { beginEditing(); }, actionsContent);
    actionsLayout->addWidget(complete_);
    actionsLayout->addWidget(review_);
    actionsLayout->addWidget(editButton_);
    actions_ = new MiniAppSection(std::nullopt, actionsContent, taskBlock_);
    block->addWidget(actions_);

    auto* editContent = new QWidget(taskBlock_);
    auto* editLayout = flatColumn(editContent, 12);
    name_ = new QLineEdit(editContent);
    name_->setPlaceholderText(QStringLiteral("Task name"));
    name_->setAccessibleName(QStringLiteral("Task name"));
    description_ = new QPlainTextEdit(editContent);
    description_->setPlaceholderText(QStringLiteral("Description"));
    description_->setAccessibleName(QStringLiteral("Description"));
    // Grows with its text from 3 to 12 lines.
    const auto fitDescription = [this] {
        const int line = QFontMetrics(description_->font()).lineSpacing();
        // A plain text edit's document layout gives its height in lines, not pixels, hence the
        // multiplication below. With a line spacing of 16 and a frame of 1, five lines give 5 * 16
        // + 2 + 8 = 90 pixels, and a single line still gets the height of three, 58.
        const int lines = std::clamp(int(description_->document()->size().height()), 3, 12);
        description_->setFixedHeight(lines * line + 2 * description_->frameWidth() + 8);
    };
    connect(description_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            fitDescription);
    fitDescription();
    priority_ = new QComboBox(editContent);
    priority_->setAccessibleName(QStringLiteral("Priority"));
    // Each entry carries the raw value as its data; the form reads and finds entries by that, so
    // the visible wording can change freely.
    for (const char* p : priorities)
        priority_->addItem(NativeTodoistPresentation::priorityOption(QString::fromLatin1(p)), QString::fromLatin1(p));
    save_ = new MiniDesignAction(
        QStringLiteral("Save changes"), std::nullopt, MiniDesignActionKind::primary, false, std::nullopt, std::nullopt,
        [this] { submit(edit_); }, editContent);
    cancel_ = new MiniDesignAction(
        QStringLiteral("Cancel editing"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
        std::nullopt,
        [this] {
            // The draft is left as it is; beginEditing() fills it again from the task the next
            // time.
            editing_ = false;
            render();
        },
        editContent);
    // Copies all three fields into the draft whichever of them changed, then renders so that Save
    // and the problem notes follow each keystroke. The flag keeps out the signals setEdit() itself
    // causes.
    const auto formChanged = [this] {
        if (syncingForm_)
            return;
        edit_.content = name_->text();
        edit_.description = description_->toPlainText();
        edit_.priority = priority_->currentData().toString();
        render();
    };
    // Connected only after the priority box is filled, because adding its first entry changes the
    // current index and would run the handler before the rest of the page exists.
    connect(name_, &QLineEdit::textChanged, this, formChanged);
    connect(description_, &QPlainTextEdit::textChanged, this, formChanged);
    connect(priority_, &QComboBox::currentIndexChanged, this, formChanged);
    // Why Save stays off, beside the field that holds it back.
    nameProblem_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline), Palette::destructive(),
                                       editContent);
    descriptionProblem_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline),
                                              Palette::destructive(), editContent);
    for (QLabel* note : {nameProblem_, descriptionProblem_})
        note->setWordWrap(true);
    editLayout->addWidget(name_);
    editLayout->addWidget(nameProblem_);
    editLayout->addWidget(description_);
    editLayout->addWidget(descriptionProblem_);
    auto* priorityRow = new QHBoxLayout;
    priorityRow->addWidget(
        notesLabel(QStringLiteral("Priority"), MiniDesignText::font(TextStyle::body), false, editContent));
    priorityRow->addWidget(priority_);
    priorityRow->addStretch(1);
    editLayout->addLayout(priorityRow);
    editLayout->addWidget(save_);
    editLayout->addWidget(cancel_);
    editSection_ = new MiniAppSection(QStringLiteral("Edit task"), editContent, taskBlock_);
    block->addWidget(editSection_);

    auto* subtasksContent = new QWidget(taskBlock_);
    subtasksLayout_ = new QVBoxLayout(subtasksContent);
    subtasksLayout_->setContentsMargins(0, 0, 0, 0);
    subtasks_ = subtasksContent;
    block->addWidget(subtasks_);
    childrenError_ = notesLabel(QStringLiteral("Some subtasks couldn’t load. Completion remains guarded."),
                                MiniDesignText::font(TextStyle::caption), true, taskBlock_);
    block->addWidget(childrenError_);
    // The task is read from the store at the click, not when the button is made, so the handoff
    // carries the one shown at that time.
    ask_ = new AskQuibbButton(
        session_.assistantName(), std::nullopt,
        [this] {
            if (store_->detail())
                session_.ask(NativeTodoistPresentation::handoff(store_->detail()->object));
        },
        taskBlock_);
    // The button is the connection's context object, so the connection ends with the button.
    connect(&session_, &MiniAppSession::assistantNameChanged, ask_,
            [this, ask = ask_] { ask->setAssistantName(session_.assistantName()); });
    block->addWidget(ask_, 0, Qt::AlignLeft);
    column->addWidget(taskBlock_);

    updating_ = new NotesProgressRow(QStringLiteral("Updating task…"), this);
    column->addWidget(updating_);
    skeleton_ = new MiniDesignLoading(QStringLiteral("Loading task"), 4, this);
    column->addWidget(skeleton_);
    notice_ = new MiniDesignNotice(QStringLiteral("Task updated"), QString(), QStringLiteral("checkmark.circle"), this);
    column->addWidget(notice_);
    error_ = new MiniDesignNotice(QStringLiteral("Task needs attention"), QString(),
                                  QStringLiteral("exclamationmark.circle"), this);
    column->addWidget(error_);
    refresh_ = new MiniDesignAction(
        QStringLiteral("Refresh task"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
        std::nullopt, [this] { screen_.retry(); }, this);
    column->addWidget(refresh_);
    column->addStretch(1);

    connect(store_, &ChangeNotifier::changed, this, &NativeTodoistDetailView::render);
    // Leaves edit mode and empties the form, so text typed under one account doesn't stay for the
    // next. setEdit() also renders.
    connect(&screen_, &NotesScreen::accountChanged, this, [this] {
        editing_ = false;
        setEdit({QString(), QString(), QStringLiteral("p4")});
    });
    // The form closes on this signal and not on the click on Save: submit() leaves editing_ alone,
    // so the typed text stays in place while the request runs.
    connect(&screen_, &TodoistTaskScreen::settled, this, [this] {
        editing_ = false;
        render();
    });
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, &screen_, &TodoistTaskScreen::retry);
    render();
}

// No edit means completing the task, as the Complete button asks; a value means saving that edit.
// The result comes back through the store's and the screen's signals.
void NativeTodoistDetailView::submit(std::optional<NativeTodoistEdit> edit)
{
    screen_.submit(std::move(edit));
}

void NativeTodoistDetailView::setEdit(NativeTodoistEdit edit)
{
    edit_ = std::move(edit);
    // Each write below makes its field signal a change. Without the flag, setting the name would
    // copy the old description and priority back into edit_, and the next lines would then write
    // those old values to the form.
    syncingForm_ = true;
    name_->setText(edit_.content);
    description_->setPlainText(edit_.description);
    // A priority that isn't in the box gives -1, which leaves the box with nothing selected.
    const int at = priority_->findData(edit_.priority);
    priority_->setCurrentIndex(at);
    syncingForm_ = false;
    render();
}

// Needs a loaded task. editing_ is set before setEdit() because the render at the end of that call
// is what shows the form.
void NativeTodoistDetailView::beginEditing()
{
    if (!store_->detail())
        return;
    const NativeTodoistTask& task = store_->detail()->object;
    editing_ = true;
    setEdit({task.content, task.description, task.priority});
}

void NativeTodoistDetailView::renderSummary()
{
    // Built again only when the task shown changed, never for a keystroke in the form.
    const auto& detail = store_->detail();
    // The encoded detail serves as the key for comparison, so a change in any encoded field,
    // subtasks included, leads to a rebuild.
    QByteArray shown = detail ? json::encodeBytes(*detail) : QByteArray();
    // With no detail the key is null and the method goes on, so the layouts below are emptied
    // before it returns and no earlier task's text remains. Keeping the labels when nothing
    // changed also keeps the user's text selection in them.
    if (shown == summaryOf_ && !summaryOf_.isNull())
        return;
    summaryOf_ = std::move(shown);
    emptyLayout(summaryLayout_);
    emptyLayout(subtasksLayout_);
    if (!detail)
        return;
    const NativeTodoistTask& task = detail->object;
    auto* content = notesLabel(task.content, MiniDesignText::font(TextStyle::title2, QFont::Bold), false, summary_);
    content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summaryLayout_->addWidget(content);
    if (task.checked) {
        auto* done = new QWidget(summary_);
        auto* row = new QHBoxLayout(done);
        row->setContentsMargins(0, 0, 0, 0);
        auto* mark = new QLabel(done);
        setSymbolPicture(mark, QStringLiteral("checkmark.circle.fill"), Palette::secondaryText(), 16, 18);
        row->addWidget(mark);
        row->addWidget(notesLabel(QStringLiteral("Completed task"), MiniDesignText::font(TextStyle::body), true, done),
                       1);
        summaryLayout_->addWidget(done);
    }
    if (!task.description.isEmpty()) {
        auto* description = notesLabel(task.description, MiniDesignText::font(TextStyle::body), false, summary_);
        description->setTextInteractionFlags(Qt::TextSelectableByMouse);
        summaryLayout_->addWidget(description);
    }
    // The date is shown even for a task without one, unlike in the list, where that line is left
    // out; label() is given the optional as it is.
    summaryLayout_->addWidget(
        new MiniAppFact(QStringLiteral("Date"), NativeTodoistDate::label(task.dueDate), summary_));
    if (const auto repeats = task.recurring.label())
        summaryLayout_->addWidget(notesLabel(*repeats, MiniDesignText::font(TextStyle::caption), true, summary_));
    summaryLayout_->addWidget(new MiniAppFact(QStringLiteral("Priority"), task.priority.toUpper(), summary_));
    if (task.labels && !task.labels->empty()) {
        // The labels "home" and "errand" become one line, "@home @errand".
        QStringList labels;
        for (const QString& label : *task.labels)
            labels << u'@' + label;
        summaryLayout_->addWidget(
            notesLabel(labels.join(u' '), MiniDesignText::font(TextStyle::caption), true, summary_));
    }
    // The count decides whether the section appears and what its title says, not the children that
    // were loaded. If they are absent, the title stands over an empty list. A count of 50 with
    // more to come reads "Subtasks · 50+".
    if (detail->childCount && *detail->childCount >= 1) {
        auto* list = new QWidget(subtasks_);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        for (const auto& child : detail->children.value_or(std::vector<NativeTodoistDetail::Child>{})) {
            auto* row = new QWidget(list);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto* mark = new QLabel(row);
            setSymbolPicture(mark, child.checked ? QStringLiteral("checkmark.circle") : QStringLiteral("circle"),
                             Palette::secondaryText(), 16, 18);
            line->addWidget(mark);
            line->addWidget(notesLabel(child.content, MiniDesignText::font(TextStyle::body), false, row), 1);
            rows->addWidget(row);
        }
        const QString title = QStringLiteral("Subtasks · ") + QString::number(*detail->childCount)
                              + (detail->hasMoreChildren.value_or(false) ? QStringLiteral("+") : QString());
        subtasksLayout_->addWidget(new MiniAppSection(title, list, subtasks_));
    }
}

// Runs on store changes and on each keystroke, so it never writes to the form's fields: that would
// move the cursor and set off their change signals. Only setEdit() fills them.
void NativeTodoistDetailView::render()
{
    const NativeTodoistDetailStore& store = *store_;
    const auto& detail = store.detail();
    renderSummary();
    taskBlock_->setVisible(detail.has_value());
    // Completing and editing are locked both while a request runs and while the store is uncertain
    // of its outcome. In the second case the Refresh button below appears.
    const bool blocked = store.pending() || store.uncertain();
    // Without a detail the widgets in the block keep their last state, which doesn't matter as the
    // whole block is hidden.
    if (detail) {
        const NativeTodoistTask& task = detail->object;
        editSection_->setVisible(editing_);
        // A checked task offers neither completion nor editing. The form and the actions are never
        // shown together.
        actions_->setVisible(!editing_ && !task.checked);
        editSection_->setEnabled(!blocked);
        actions_->setEnabled(!blocked);
        // When the task can't be completed from here, a hint takes the button's place; its wording
        // depends on whether the task repeats.
        const bool completable = detail->canComplete();
        complete_->setVisible(completable);
        complete_->setBusy(store.pending());
        review_->setVisible(!completable);
        review_->setText(
            task.recurring.isNonRecurring()
                ? QStringLiteral("Review completion with your assistant before changing this task or its subtasks.")
                : QStringLiteral("Review recurring completion with your assistant to verify the next date."));
        save_->setBusy(store.pending());
        // This covers only the draft. Disabling the section above also disables its children, so
        // Save stays off during a request even with a valid draft.
        save_->setEnabled(edit_.valid());
        // Puts the same text in the note and in the field's accessible description, so a screen
        // reader tells the problem at the field. Without a problem both are cleared.
        const auto showProblem = [](QLabel* note, QWidget* field, const std::optional<QString>& problem) {
            note->setVisible(problem.has_value());
            note->setText(problem.value_or(QString()));
            field->setAccessibleDescription(problem.value_or(QString()));
        };
        showProblem(nameProblem_, name_, edit_.contentProblem());
        showProblem(descriptionProblem_, description_, edit_.descriptionProblem());
        subtasks_->setVisible(detail->childCount && *detail->childCount >= 1);
        childrenError_->setVisible(detail->childrenError.has_value());
        ask_->setEnabled(!store.pending());
    }
    // A request with a task on screen shows the small progress row under it; without one, the
    // placeholder fills the page. The two conditions exclude each other.
    updating_->setVisible(store.pending() && detail);
    skeleton_->setVisible(store.pending() && !detail);
    notice_->setVisible(store.notice().has_value());
    notice_->messageView()->setText(store.notice().value_or(QString()));
    error_->setVisible(store.error().has_value());
    error_->messageView()->setText(store.error().value_or(QString()));
    // Offered when the outcome of a change is uncertain, or when loading failed and there is no
    // task to show. An error beside a loaded task shows only its notice.
    refresh_->setVisible(store.uncertain() || (store.error() && !detail));
    refresh_->setEnabled(!store.pending());
}

} // namespace tessary

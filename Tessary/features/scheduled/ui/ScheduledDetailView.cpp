/*
 * Draws one schedule's page and its run history from two stores, and redraws when a store says it
 * has changed. Each view connects the store's changed signal to its own render() and calls it once
 * more at the end of its constructor. The detail view builds its content anew on each pass but
 * carries an open history view over into it; the history view replaces only its status part and
 * appends rows. Actions go to the store or the screen, while the chosen segment is kept in the
 * view and redrawn directly. The dialogs hang on the window, so the detail view has to end them
 * itself.
 */
#include "Tessary/features/scheduled/ui/ScheduledDetailView.h"

#include "Tessary/features/scheduled/ScheduledScreens.h"
#include "Tessary/features/scheduled/ui/ScheduledTimingView.h"
#include "Tessary/features/scheduled/ui/ScheduledRows.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignBadge.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignRow.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/scheduled/ScheduledZoneLabel.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessary {

// ---- run history ----

ScheduledHistoryView::ScheduledHistoryView(ScheduledHistoryScreen& screen, QWidget* parent)
    : QWidget(parent), screen_(screen), model_(screen.model())
{
    setObjectName(QStringLiteral("run-history"));
    column_ = flatColumn(this, 20);
    column_->addWidget(new MiniAppFootnote(QString::fromUtf8(ScheduledHistoryStore::footnote), this));
    // The rows sit in a widget of their own so that render() can hide the whole block through
    // rows_->parentWidget() while there are none.
    auto* rows = new QWidget(this);
    rows->setObjectName(QStringLiteral("run-rows"));
    rows_ = flatColumn(rows, 8);
    column_->addWidget(rows);
    more_ = new MiniDesignAction(
        QStringLiteral("More runs"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
        [this] { screen_.more(); }, this);
    more_->setObjectName(QStringLiteral("more-runs"));
    column_->addWidget(more_);
    connect(&model_, &ChangeNotifier::changed, this, &ScheduledHistoryView::render);
    // Last, because render() uses column_, rows_ and more_, which must all be set by then.
    render();
}

ScheduledHistoryView::~ScheduledHistoryView()
{
    // The screen goes with the widgets: nothing it says reaches a page half gone.
    model_.disconnect(this);
}

void ScheduledHistoryView::showEvent(QShowEvent* event)
{
    // Qt sends this at each showing, also after the detail view has moved this widget into fresh
    // content, so shown() is called more than once in the life of one view.
    QWidget::showEvent(event);
    screen_.shown();
}

void ScheduledHistoryView::render()
{
    // The old status is hidden now and deleted once control is back in the event loop. Its "Try
    // again" button can therefore finish its click even when that click leads to this redraw.
    if (status_) {
        status_->hide();
        status_->deleteLater();
    }
    status_ = new QWidget(this);
    QVBoxLayout* lines = flatColumn(status_, 12);
    if (model_.showsLoading())
        lines->addWidget(new MiniDesignLoading(QStringLiteral("Loading run history"), 4, status_));
    if (model_.error()) {
        lines->addWidget(new MiniDesignNotice(QStringLiteral("Run history unavailable"),
                                              QStringLiteral("Try again in a moment."), QStringLiteral("clock"),
                                              status_));
        // The same call as "More runs": a failed page is asked for again through the screen, with
        // no separate path for the first page.
        lines->addWidget(new MiniDesignAction(
            QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
            std::nullopt, [this] { screen_.more(); }, status_));
    }
    if (model_.showsEmpty())
        lines->addWidget(new MiniDesignEmpty(QStringLiteral("clock"), QStringLiteral("No runs yet"),
                                             QStringLiteral("Scheduled deliveries will appear here."), std::nullopt,
                                             MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), status_));
    // A part with nothing in it takes no place, or the column's gap shows twice.
    if (lines->count() == 0)
        status_->hide();
    // Index 1 is the place between the footnote and the rows. An old status that still waits for
    // its deletion slides to index 2, where it is hidden and takes no room.
    column_->insertWidget(1, status_);
    // Runs only come in at the end: each page adds its own rows and leaves the rest.
    const auto& runs = model_.items();
    // With 20 rows shown and 45 runs in the store this makes rows 20 to 44; with nothing new it
    // makes none. Rows already made are not read again, so the store has to keep the order and
    // content of the runs it has listed.
    for (; shownRows_ < runs.size(); ++shownRows_) {
        const NativeScheduledRun& run = runs[shownRows_];
        auto* row =
            new MiniDesignRow(model_.runTime(run.scheduled_at), run.label(), ScheduledHistoryStore::symbol(run));
        row->setAccessibleName(model_.runTime(run.scheduled_at) + QStringLiteral(", ") + run.label());
        rows_->addWidget(row);
    }
    // An empty block would still get the column's gap of 20 on both sides, so it is hidden until
    // the first row exists.
    rows_->parentWidget()->setVisible(shownRows_ > 0);
    // The button is there only while the store has a next page to ask for, and its busy look is
    // set on every pass.
    more_->setVisible(model_.next().has_value());
    more_->setBusy(model_.busy());
}

// ---- detail ----

ScheduledDetailView::ScheduledDetailView(ScheduledDetailScreen& screen, QWidget* parent)
    : QWidget(parent), screen_(screen), services_(screen.services()), model_(screen.shared()), editing_(this),
      confirming_(this)
{
    setObjectName(QStringLiteral("schedule-detail"));
    auto* outer = flatColumn(this, 0);
    page_ = new MiniAppDetailPage(MiniDesignPageLayout::reader, this);
    outer->addWidget(page_);
    // The stretch stays last in the column: render() inserts the content at index 0, and the
    // stretch holds it at the top of a tall page.
    page_->column()->addStretch(1);

    // The view owns the button only until a stack takes it over through takeMenu(). menuButton_ is
    // a QPointer, so it turns null if the new owner deletes the button first.
    menuButton_ = new QToolButton(this);
    menuButton_->setObjectName(QStringLiteral("schedule-actions"));
    menuButton_->setAccessibleName(QStringLiteral("Schedule actions"));
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setAutoRaise(true);
    // One menu serves for the button's whole life; renderMenu() empties and refills it.
    menuButton_->setMenu(new QMenu(menuButton_));
    menuButton_->setMinimumSize(44, 44);

    connect(model_.get(), &ChangeNotifier::changed, this, &ScheduledDetailView::render);
    connect(model_.get(), &ScheduledDetailStore::closeRequested, this, &ScheduledDetailView::close);
    render();
}

ScheduledDetailView::~ScheduledDetailView()
{
    // The screen goes with the widgets: nothing it says reaches a page half gone.
    model_->disconnect(this);
    // The sheet and the alert have the window as their parent, not this view, so they would stay
    // open after it. Either pointer is null if its dialog is already gone.
    if (sheet_)
        sheet_->deleteLater();
    if (confirmation_)
        confirmation_->deleteLater();
}

QToolButton* ScheduledDetailView::takeMenu()
{
    // The stack it is handed to keeps it, and lets it go with the page.
    return menuButton_;
}

void ScheduledDetailView::close()
{
    // The question is withdrawn first, so that it does not stay on the window after the page it
    // belongs to.
    if (confirmation_)
        confirmation_->reject();
    // Pops only while this page is on top. With another page above it, or outside a stack, a pop
    // would take the wrong page or have nothing to act on.
    if (MiniAppPageStack* stack = MiniAppPageStack::of(this); stack && stack->top() == this)
        stack->pop();
}

void ScheduledDetailView::showHistory(bool history)
{
    // Choosing the segment already shown does nothing, so the run history keeps its loaded pages.
    if (history == showingHistory_)
        return;
    // Set before render(), which reads it to choose the content and to decide whether the history
    // view is carried over.
    showingHistory_ = history;
    render();
}

void ScheduledDetailView::changeTiming()
{
    // editing_ is claimed last: && stops at the first false, so a call the store refuses leaves it
    // untouched. If the claim itself fails, no second sheet opens.
    if (!model_->actionsEnabled() || !model_->showsChange() || !editing_.set(true))
        return;
    if (sheet_)
        sheet_->deleteLater();
    sheet_ = new ScheduledTimingSheet(services_, model_->job(), QString(), window());
    // finished comes after accept and reject alike, so the claim is given back however the sheet
    // ends and "Change" can open it again.
    connect(sheet_, &QDialog::finished, this, [this] { editing_.set(false); });
    sheet_->open();
}

void ScheduledDetailView::confirmDelete()
{
    if (!model_->actionsEnabled() || !confirming_.set(true))
        return;
    auto* alert = new KitAlert(QStringLiteral("Delete this schedule?"),
                               QStringLiteral("Future runs will stop. Work already started may continue."), window());
    // The alert deletes itself on closing, and confirmation_, a QPointer, then turns null without
    // further care.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
    QAbstractButton* remove = alert->addButton(QStringLiteral("Delete schedule"), KitAlert::Role::destructive);
    // The clicked button is compared by pointer, not by its text, and "Cancel" needs no branch.
    // The page does not close here: it waits for the store's closeRequested, so it stays in view
    // while the request is under way.
    connect(alert, &KitAlert::buttonClicked, this, [this, remove](QAbstractButton* clicked) {
        if (clicked == remove)
            model_->perform(QStringLiteral("delete"));
    });
    connect(alert, &QDialog::finished, this, [this] { confirming_.set(false); });
    confirmation_ = alert;
    alert->open();
}

void ScheduledDetailView::renderMenu()
{
    // The button can be gone before the view, once the stack that took it has let it go.
    if (!menuButton_)
        return;
    QMenu* menu = menuButton_->menu();
    // Clearing also deletes the actions the menu owns, and their connections with them, so
    // repeated redraws do not make one click run twice.
    menu->clear();
    for (const auto& item : model_->menu()) {
        QAction* action = menu->addAction(item.title);
        setSymbolIcon(action, menu, item.symbol, item.destructive ? Palette::destructive() : Palette::primaryText(),
                      MiniDesignText::pointSize(TextStyle::body));
        // The branch goes by the exact title. Each other entry runs pauseOrResume(), so a new kind
        // of entry needs a branch of its own here. The lambda holds a share of the store, which
        // keeps it alive for as long as the action exists.
        if (item.title == u"Delete")
            connect(action, &QAction::triggered, this, &ScheduledDetailView::confirmDelete);
        else
            connect(action, &QAction::triggered, this, [model = model_] { model->pauseOrResume(); });
    }
    menuButton_->setEnabled(model_->actionsEnabled());
    // A spinner in place of the symbol while a request runs.
    followAppearance(menuButton_, [button = menuButton_, busy = model_->busy()] {
        // busy is a copy from this pass, so a later change of appearance draws the same state
        // again; the next render() hands in a new function with the new state.
        button->setIcon(busy ? QIcon()
                             : SystemSymbol::icon(QStringLiteral("ellipsis"), Palette::kitInk().current(), 17));
    });
    // The text and the button style change together: text alone while busy, the icon alone
    // otherwise.
    menuButton_->setText(model_->busy() ? QStringLiteral("…") : QString());
    menuButton_->setToolButtonStyle(model_->busy() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
}

void ScheduledDetailView::render()
{
    renderMenu();
    // The run history stays while its segment is chosen; only choosing the segment makes it anew.
    QPointer<ScheduledHistoryView> kept = showingHistory_ ? history_ : nullptr;
    // Taken out of the old content before that is deleted; as its child the history view would be
    // destroyed along with its rows and loaded state.
    if (kept)
        kept->setParent(nullptr);
    // Deleted later, not at once, since a button inside this content may be the one whose click
    // led here.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    const NativeSchedule& job = model_->job();
    content_ = new QWidget(page_);
    QVBoxLayout* column = flatColumn(content_, 22);

    auto* header = new QWidget(content_);
    QVBoxLayout* headerLines = flatColumn(header, 12);
    headerLines->addWidget(scheduledStatusBadge(job, header), 0, Qt::AlignLeft);
    auto* name = new MiniDesignLabel(job.name, MiniDesignText::titleFont(), Palette::primaryText(), header);
    name->setWordWrap(true);
    headerLines->addWidget(name);
    column->addWidget(header);

    // The two views of the schedule.
    auto* segments = new QWidget(content_);
    segments->setAccessibleName(QStringLiteral("Schedule view"));
    auto* segmentRow = flatRow(segments, 0);
    auto* group = new QButtonGroup(segments);
    // The ids are 0 for "Details" and 1 for "Run history", which is what id == 1 tests below. The
    // button group is exclusive by default, so one segment is checked at a time.
    for (const auto& [label, history] : {std::pair{"Details", false}, std::pair{"Run history", true}}) {
        auto* segment = new QPushButton(QString::fromLatin1(label), segments);
        segment->setCheckable(true);
        segment->setChecked(history == showingHistory_);
        segment->setMinimumHeight(32);
        group->addButton(segment, history ? 1 : 0);
        segmentRow->addWidget(segment);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        // Switching in a queued call: the segment that was clicked goes with the old content.
        QMetaObject::invokeMethod(
            this, [this, id] { showHistory(id == 1); }, Qt::QueuedConnection);
    });
    column->addWidget(segments);

    if (showingHistory_) {
        // Made anew each time the segment is chosen, so it starts from its first page.
        history_ = kept ? kept.data() : screen_.history();
        column->addWidget(history_);
    } else {
        // Only the pointer is dropped here. A history view shown before is still a child of the
        // old content and goes with it, as kept is null in this case.
        history_ = nullptr;
        auto* timing = new QWidget(content_);
        auto* timingRow = flatRow(timing, 12);
        timingRow->addWidget(new MiniDesignRow(job.when(), scheduledZoneLabel(job.timezone, false, services_.device),
                                               QStringLiteral("calendar")),
                             1);
        if (job.current_chat) {
            auto* change = new KitTextButton(
                QStringLiteral("Change"), MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold), 44, 0, timing);
            change->setObjectName(QStringLiteral("change-timing"));
            change->setAccessibleName(QStringLiteral("Change timing"));
            // This is the state at the time of drawing; changeTiming() asks the store again on the
            // click.
            change->setEnabled(model_->actionsEnabled());
            connect(change, &QAbstractButton::clicked, this, &ScheduledDetailView::changeTiming);
            timingRow->addWidget(change);
        }
        column->addWidget(timing);
        column->addWidget(kitDivider(content_));

        auto* instructions = new MiniDesignLabel(model_->instructionsText(), MiniDesignText::font(TextStyle::body),
                                                 Palette::primaryText(), content_);
        instructions->setWordWrap(true);
        instructions->setExtraLineSpacing(5);
        instructions->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column->addWidget(new MiniAppSection(
            QStringLiteral("What ") + services_.assistantName() + QStringLiteral(" does"), instructions, content_));
        // A schedule of another chat gets a notice in place of the two buttons, just as it gets no
        // "Change" above.
        if (job.current_chat) {
            auto* asking = new QWidget(content_);
            QVBoxLayout* askLines = flatColumn(asking, 16);
            askLines->addWidget(new AskQuibbButton(
                services_.assistantName(), std::nullopt, [this] { screen_.ask(); }, asking));
            auto* chat = new KitTextButton(QStringLiteral("Open chat"), MiniDesignText::font(TextStyle::subheadline),
                                           44, 0, asking);
            chat->setObjectName(QStringLiteral("open-chat"));
            connect(chat, &QAbstractButton::clicked, this, [this] { screen_.openChat(); });
            askLines->addWidget(chat, 0, Qt::AlignHCenter);
            column->addWidget(asking);
        } else {
            column->addWidget(new MiniDesignNotice(QStringLiteral("Earlier schedule"),
                                                   QStringLiteral("This schedule can’t be resumed or edited."),
                                                   QStringLiteral("clock.arrow.circlepath"), content_));
        }
    }

    // Outside the branch on the segments, so the error and its refresh button show under the
    // details and under the run history alike.
    if (const auto& error = model_->error()) {
        column->addWidget(new MiniDesignNotice(QStringLiteral("Change unconfirmed"), *error,
                                               QStringLiteral("exclamationmark.circle"), content_));
        auto* refresh = new MiniDesignAction(
            QStringLiteral("Refresh status"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
            std::nullopt, [model = model_] { model->refreshStatus(); }, content_);
        refresh->setObjectName(QStringLiteral("refresh-status"));
        refresh->setEnabled(!model_->busy());
        column->addWidget(refresh);
    }
    // Index 0 puts the new content ahead of the stretch and of any old content still waiting for
    // deletion.
    page_->column()->insertWidget(0, content_);
}

} // namespace tessary

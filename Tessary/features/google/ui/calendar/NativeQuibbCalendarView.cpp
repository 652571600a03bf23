/*
 * Builds the week page once and afterwards only updates it from the store. Clicks and typing go to
 * the store or the screen, and render(), connected to the store's changed signal, reads the state
 * back into the widgets. The states other than the week are drawn by a block from makeContent(),
 * which render() puts above the hidden week in the same column. Event pages and the settings go on
 * a page stack whose root is the week, and back() returns to that root before another page is
 * pushed.
 */
#include "Tessary/features/google/ui/calendar/NativeQuibbCalendarView.h"

#include "Tessary/features/google/ui/calendar/NativeQuibbCalendarDetail.h"
#include "Tessary/features/google/ui/calendar/QuibbCalendarRow.h"
#include "Tessary/features/google/ui/GoogleScreenParts.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/MiniAppReloads.h"
#include "Tessary/features/google/ui/AgendaViews.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/AssistantEmailSetupView.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/analytics/MiniAppLoadRecorder.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

using Content = QuibbCalendarAgendaStore::Content;

QVBoxLayout* stack(QWidget* box, int spacing, int margin = 0)
{
    // The one margin goes on all four sides; makeContent() reads it back from the layout to keep
    // the top and bottom part.
    auto* layout = paddedColumn(box, {margin, margin, margin, margin}, spacing);
    return layout;
}

// Serves both the notice inside the week and the one in the failure block, so the two read alike.
// Each call makes a new widget, since a widget can sit in one layout at a time.
MiniDesignNotice* makeFailureNotice(QWidget* parent)
{
    return new MiniDesignNotice(QStringLiteral("Couldn’t refresh Calendar"),
                                QStringLiteral("Check your email connection and try again."),
                                QStringLiteral("exclamationmark.circle"), parent);
}

} // namespace

// The references point into `screen`, so nothing here may run after the screen is gone. The
// widgets are made first, then the signals are connected, then render() fills them.
NativeQuibbCalendarView::NativeQuibbCalendarView(QuibbCalendarScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(*screen), model_(screen->store())
{
    auto* outer = stack(this, 0);
    weekPage_ = new GoogleReadPage(screen, QStringLiteral("Calendar"));
    screen->attach(weekPage_);
    auto* root = weekPage_;
    QVBoxLayout* rootLayout = stack(root, 0);
    // The bar keeps its item; the button in it comes and goes with the week.
    auto* barItem = new QWidget;
    // Installs the layout that barItem->layout() returns below.
    stack(barItem, 0);
    newEvent_ = new QPushButton(QStringLiteral("New event"), barItem);
    barItem->layout()->addWidget(newEvent_);
    setSymbolIcon(newEvent_, QStringLiteral("plus"), Palette::accent(), 14);
    newEvent_->setFlat(true);
    connect(newEvent_, &QPushButton::clicked, this, [this] { screen_.askNewEvent(); });
    root->setBarItem(barItem);
    page_ = new MiniAppDetailPage(MiniDesignPageLayout::list, root);
    rootLayout->addWidget(page_, 1);
    pages_ = new MiniAppPageStack(weekPage_, this);
    outer->addWidget(pages_);

    week_ = new QWidget(page_);
    QVBoxLayout* weekLayout = stack(week_, 12);
    // The picker's callback holds the clock's address and not the view, so the clock has to live
    // as long as the picker.
    const Clock* clock = &screen_.clock();
    picker_ = new NativeAgendaWeekPicker(
        screen_.device(), [clock] { return clock->now(); }, week_);
    // Set before dateChosen is connected, so the first date cannot reach the handler that calls
    // runKeyed().
    picker_->setDate(model_.day());
    connect(picker_, &NativeAgendaWeekPicker::dateChosen, this, [this](const QDateTime& day) {
        // The store takes the day before the keyed run starts, so the run finds the new week
        // there.
        model_.setDay(day);
        weekPage_->runKeyed();
    });
    weekLayout->addWidget(picker_);
    account_ = new QLabel(week_);
    account_->setTextFormat(Qt::PlainText);
    weekLayout->addWidget(account_);

    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(0);
    modes_ = new QButtonGroup(this);
    const std::pair<const char*, bool> choices[] = {{"Agenda", false}, {"Invitations", true}};
    for (const auto& [label, invitations] : choices) {
        auto* choice = new QPushButton(QString::fromLatin1(label), week_);
        choice->setCheckable(true);
        // The first check comes from the store; after that clicks move it, as render() leaves
        // these buttons alone.
        choice->setChecked(invitations == model_.invitationsOnly());
        choice->setAccessibleDescription(QStringLiteral("View"));
        // The id carries the choice: 1 for Invitations, 0 for Agenda. A QButtonGroup is exclusive
        // by default, so checking one clears the other.
        modes_->addButton(choice, invitations ? 1 : 0);
        modeRow->addWidget(choice);
    }
    // idClicked answers clicks and not setChecked(), so setting a check from code does not write
    // to the store.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) { model_.setInvitationsOnly(id == 1); });
    weekLayout->addLayout(modeRow);
    search_ = new QLineEdit(week_);
    search_->setPlaceholderText(QStringLiteral("Search events"));
    search_->setClearButtonEnabled(true);
    // textChanged also fires for the clear button, so emptying the field that way ends the search
    // too. render() never writes to the field, so this cannot loop.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { model_.setSearch(text); });
    weekLayout->addWidget(search_);
    searchNote_ = new MiniAppFootnote(QStringLiteral("Search results for this week"), week_);
    weekLayout->addWidget(searchNote_);

    loading_ = new MiniDesignLoading(QStringLiteral("Loading your plans"), 4, week_);
    notice_ = makeFailureNotice(week_);
    retry_ = new MiniDesignAction(
        QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
        [this] { screen_.readAgain(); }, week_);
    empty_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::body), Palette::secondaryText(), week_);
    empty_->setWordWrap(false);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(0, 80, 0, 80);
    rows_ = new QWidget(week_);
    rowsLayout_ = stack(rows_, 6);
    coverage_ = new MiniDesignNotice(QStringLiteral("Recurring coverage is limited"),
                                     QStringLiteral("Later dates in recurring events may be missing from this week."),
                                     QStringLiteral("info.circle"), week_);
    // The order of this list is the order on the page; render() decides which of them show. The
    // casts give the list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(loading_), static_cast<QWidget*>(notice_), static_cast<QWidget*>(retry_),
                       static_cast<QWidget*>(empty_), rows_, static_cast<QWidget*>(coverage_)})
        weekLayout->addWidget(w);
    // The week starts at index 0, and render() later inserts the other states' block at 0, which
    // pushes the week below it.
    page_->column()->addWidget(week_);
    page_->column()->addStretch();

    connect(&model_, &ChangeNotifier::changed, this, &NativeQuibbCalendarView::render);
    onReturnToApplication(this, [this] { screen_.readAgain(); });
    onRefreshKey(page_, [this] { screen_.readAgain(); });
    // Last, because render() uses the widgets made above without testing their pointers.
    render();
}

NativeQuibbCalendarView::~NativeQuibbCalendarView() = default;

// Builds the block for one state other than the week. The caller places it in the column, keeps it
// in content_ and removes it.
QWidget* NativeQuibbCalendarView::makeContent(Content content)
{
    auto* box = new QWidget(page_);
    QVBoxLayout* layout = stack(box, 20, content == Content::loading ? 0 : 20);
    // The page's column is the content's width: the padding is above and below only.
    const QMargins margins = layout->contentsMargins();
    // With a margin of 20 this leaves 0, 20, 0, 20; the loading block has 0 on every side.
    layout->setContentsMargins(0, margins.top(), 0, margins.bottom());
    switch (content) {
    case Content::unavailable:
        layout->addWidget(
            new MiniDesignEmpty(QStringLiteral("calendar"), QStringLiteral("Calendar isn’t available yet"),
                                QStringLiteral("Please check back later."), std::nullopt, std::nullopt, box));
        break;
    case Content::setup: {
        // There may be no connection at all, or one without an account; the setup view gets false
        // in both cases.
        const auto& connection = model_.connection();
        const QString name = screen_.assistantName();
        layout->addWidget(new AssistantEmailSetupView(
            name, connection && connection->account, true, [this] { openEmailSettings(); }, box));
        break;
    }
    case Content::failure: {
        layout->addWidget(makeFailureNotice(box));
        auto* retry = new MiniDesignAction(
            QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
            std::nullopt, [this] { screen_.readAgain(); }, box);
        retry->setObjectName(QStringLiteral("retry"));
        // Set once for this button; render() makes the failure block anew on each change, which
        // keeps it current.
        retry->setEnabled(!model_.loading());
        layout->addWidget(retry);
        break;
    }
    case Content::loading:
        layout->addWidget(new MiniDesignLoading(QStringLiteral("Loading your plans"), 4, box));
        break;
    // The week has its own widgets in week_, and render() does not call this function for it.
    case Content::week: break;
    }
    return box;
}

// Reads the full state each time, so it can follow any change. shown_ starts empty, so the first
// call always passes the test below; later a setup block stays through further setup renders,
// while a failure block is replaced.
void NativeQuibbCalendarView::render()
{
    const Content content = model_.content();
    // Failure blocks are made again so their "Try again" follows the load.
    if (shown_ != content || content == Content::failure) {
        if (content_) {
            // The block's own "Try again" may be what led here, so the block is deleted from the
            // event loop and not during its button's click. Hiding it at once keeps it from
            // showing beside its successor.
            content_->hide();
            content_->deleteLater();
            content_ = nullptr;
        }
        if (content != Content::week) {
            content_ = makeContent(content);
            page_->column()->insertWidget(0, content_);
        }
        shown_ = content;
    }
    // Hidden and not destroyed, so the search text and the chosen mode survive a spell of another
    // state.
    week_->setVisible(content == Content::week);
    newEvent_->setVisible(model_.showsNewEvent());
    const auto& connection = model_.connection();
    account_->setText(connection && connection->account ? *connection->account : QString());
    account_->setVisible(!account_->text().isEmpty());
    picker_->setDate(model_.day());
    searchNote_->setVisible(!model_.search().isEmpty());
    loading_->setVisible(model_.showsLoadingRow());
    // An error can stand above rows that are already loaded. In the other states these stay out of
    // sight with their parent week_, whatever the store reports.
    notice_->setVisible(model_.error());
    retry_->setVisible(model_.error());
    retry_->setEnabled(!model_.loading());
    empty_->setVisible(model_.showsEmpty());
    empty_->setText(model_.emptyText());
    coverage_->setVisible(model_.showsCoverageNotice());
    renderRows();
    // Runs at each render that has an outcome, so the recorder can be handed the same one
    // repeatedly. Without a recorder nothing is noted.
    if (const auto outcome = model_.outcome())
        if (MiniAppLoadRecorder* session = MiniAppLoadRecorder::of(this))
            session->record(*outcome);
}

void NativeQuibbCalendarView::renderRows()
{
    // Drops the rows of the last call; otherwise every change would append the week once more.
    emptyLayout(rowsLayout_);
    for (const auto& section : model_.sections()) {
        auto* header = new MiniDesignLabel(model_.sectionTitle(section.day),
                                           MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold),
                                           Palette::primaryText(), rows_);
        header->setObjectName(QStringLiteral("dayHeader"));
        rowsLayout_->addWidget(header);
        for (const QuibbCalendarEvent* event : section.events) {
            // The optional lines left empty here are left out of the row.
            QuibbCalendarRow::Lines lines;
            lines.time = model_.timeColumn(*event);
            lines.title = event->displayTitle();
            lines.recurring = event->recurring();
            lines.location = event->location;
            lines.needsResponse = event->needsResponse();
            if (model_.startedBeforeToday(*event))
                lines.timeRange = event->timeLabel(model_.device());
            // `lines` is moved from here, so the accessible name below is taken from the event
            // again.
            auto* button = new KitRowButton(new QuibbCalendarRow(std::move(lines)), rows_);
            button->setAccessibleName(event->displayTitle());
            // Keeps the event's ID and not its pointer, because the store may replace its events
            // before the click comes.
            connect(button, &QAbstractButton::clicked, this, [this, id = event->eventID] { open(id); });
            rowsLayout_->addWidget(button);
        }
    }
}

void NativeQuibbCalendarView::open(const QString& eventID)
{
    // Goes back to the week first, so a second event replaces the first page and does not pile up
    // on it.
    back();
    detail_ = new NativeQuibbCalendarDetail(screen_.openEvent(eventID));
    pages_->push(detail_.data());
}

void NativeQuibbCalendarView::openEmailSettings()
{
    // Without settings to open, the current page stays. If the screen then returns no widget,
    // back() has already run and the week is left showing.
    if (!screen_.hasEmailSettings())
        return;
    back();
    QWidget* settings = screen_.emailSettings(pages_);
    if (!settings)
        return;
    pages_->push(settings, QStringLiteral("Email & Calendar"));
}

void NativeQuibbCalendarView::back()
{
    // Cleared by hand so openDetail() is null at once, without waiting for the page to be
    // destroyed.
    detail_ = nullptr;
    pages_->popTo(pages_->root());
}

} // namespace tessary

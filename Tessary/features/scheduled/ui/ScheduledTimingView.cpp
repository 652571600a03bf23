/*
 * Lets the user set a schedule's timing and hands the result over as a request. The editor's
 * controls write each change into its store, and the store's changed signal brings render(), which
 * writes the state back into the controls; syncing_ keeps that second step from counting as input.
 * The zone is chosen on a page pushed on the same stack, which returns it through a callback. Once
 * the hand-off is made, handedOff closes the sheet around the editor.
 */
#include "Tessary/features/scheduled/ui/ScheduledTimingView.h"

#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitFieldControl.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEditing.h"
#include "Tessary/ui/kit/MiniDesignField.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignRow.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/kit/WheelPassThrough.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tessary {

namespace {

using Cadence = ScheduledTimingStore::Cadence;

// A zone's row: its label, and a check mark on the chosen one.
QSize zoneRowSize(const QStyleOptionViewItem&, const QModelIndex&)
{
    // A text height of 14 gives 30 and so the minimum of 32; a height of 20 gives 36. The width is
    // left at 0 because only the height is worked out here.
    return QSize(0, std::max(32, QFontMetrics(MiniDesignText::font(TextStyle::body)).height() + 16));
}

void paintZoneRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Only the text and the check mark are inset; the highlight below fills the row's full width.
    const QRect r = option.rect.adjusted(16, 0, -16, 0);
    if (option.state & QStyle::State_Selected)
        p->fillRect(option.rect, Palette::softFill().current());
    p->setFont(MiniDesignText::font(TextStyle::body));
    p->setPen(Palette::primaryText().current());
    const bool chosen = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // The chosen row gives up 28 at its right end, 20 for the check mark and 8 as a gap. In a row
    // 300 wide the text has 268, or 240 when chosen, and is cut with an ellipsis at that same
    // width.
    const QRect text = r.adjusted(0, 0, chosen ? -28 : 0, 0);
    p->drawText(
        text, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(p->font()).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    if (chosen)
        SystemSymbol::paint(*p, QRectF(r.right() - 20, r.top(), 20, r.height()), QStringLiteral("checkmark"),
                            Palette::kitInk().current(), MiniDesignText::pointSize(TextStyle::body), true);
}

// A weekday toggle: its very short symbol, filled while on.
class DayToggle : public QAbstractButton {
public:
    DayToggle(const QString& symbol, const QString& name, QWidget* parent) : QAbstractButton(parent)
    {
        setText(symbol);
        setAccessibleName(name);
        setCheckable(true);
        setMinimumHeight(44);
        // Far below the size hint of 40, so that seven toggles can shrink to fit side by side in a
        // narrow card.
        setMinimumWidth(10);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return QSize(40, 44); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Drawn one pixel inside the widget, or the outline's outer half would be cut off at the
        // edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(Palette::kitInk().current(), 1));
        // Ink and background change places when the toggle is on, and the text colour below has to
        // follow the same test to stay readable.
        p.setBrush(isChecked() ? Palette::kitInk().current() : Qt::transparent);
        p.drawRoundedRect(box, 10, 10);
        p.setFont(MiniDesignText::font(TextStyle::caption, QFont::Medium));
        p.setPen(isChecked() ? Palette::onAccent().current() : Palette::kitInk().current());
        p.drawText(box, Qt::AlignCenter, text());
    }
};

MiniDesignField* field(const QString& label, QWidget* content, QWidget* parent)
{
    auto* made = new MiniDesignField(label, Qt::AlignVCenter, content, parent);
    // A starting value only: for the repeat, date and time rows space() sets the margins again.
    made->setContentsMargins(16, 16, 16, 16);
    return made;
}

} // namespace

// ---- zone picker ----

ScheduledZoneRows::ScheduledZoneRows(const ScheduledTimeZoneList& zones, QObject* parent)
    : QAbstractListModel(parent), zones_(zones)
{
}

void ScheduledZoneRows::show(const QString& selection, const QString& search)
{
    // The selection and the ids change together inside one reset, so a view never pairs the old
    // row count with the new list.
    beginResetModel();
    selection_ = selection;
    ids_ = zones_.zones(selection, search);
    endResetModel();
}

int ScheduledZoneRows::rowCount(const QModelIndex& parent) const
{
    // Qt asks for the children of each row too; a flat list has to answer 0 there.
    return parent.isValid() ? 0 : int(ids_.size());
}

QVariant ScheduledZoneRows::data(const QModelIndex& index, int role) const
{
    // An invalid index or a row past the end gives an empty value, not a read outside ids_.
    if (!index.isValid() || index.row() >= int(ids_.size()))
        return {};
    const QString& id = ids_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return zones_.label(id);
    // The painter takes its check mark from this role, so it follows selection_ and not the list's
    // highlighted row.
    case Qt::CheckStateRole: return id == selection_ ? Qt::Checked : Qt::Unchecked;
    case Qt::UserRole: return id;
    default: return {};
    }
}

ScheduledTimeZonePickerView::ScheduledTimeZonePickerView(QString selection, DeviceCalendar device,
                                                         std::function<void(const QString&)> chosen, QWidget* parent)
    : QWidget(parent), selection_(std::move(selection)), zoneList_(std::move(device)), model_(zoneList_),
      choose_(std::move(chosen))
{
    setObjectName(QStringLiteral("time-zone-picker"));
    auto* column = paddedColumn(this, {16, 12, 16, 0}, 12);
    search_ = new QLineEdit(this);
    search_->setMinimumHeight(36);
    search_->setPlaceholderText(QStringLiteral("Search cities or time zones"));
    search_->setAccessibleName(QStringLiteral("Search cities or time zones"));
    search_->setClearButtonEnabled(true);
    column->addWidget(readableWidth(search_, MiniDesignPageLayout::list));
    list_ = new PaintedListView(this);
    list_->setAccessibleName(QStringLiteral("Time zones"));
    list_->setItemDelegate(new KitRowPainter(zoneRowSize, paintZoneRow, list_, {}));
    // Filled before the list gets the model, with an empty search, so the rows are there from the
    // first showing.
    model_.show(selection_, QString());
    list_->setModel(&model_);
    column->addWidget(list_, 1);
    // Each keystroke builds the rows again, always with the same selection_, so the chosen zone
    // keeps its mark when the search lets it through.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { model_.show(selection_, text); });
    // Clicking a row and activating it both end in choose(), so they cannot come to differ.
    connect(list_, &PaintedListView::clicked, this, [this](const QModelIndex& index, QPoint) { choose(index.row()); });
    connect(list_, &PaintedListView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
}

void ScheduledTimeZonePickerView::choose(int row)
{
    // A row outside the present list is ignored, with neither a callback nor a pop.
    if (row < 0 || row >= model_.rowCount())
        return;
    // The id is copied out first, and the callback runs before the pop, since leaving the stack
    // may end this page and choose_ with it.
    const QString zone = model_.zone(row);
    if (choose_)
        choose_(zone);
    // The page leaves only if it is still on top; the callback may have changed the stack.
    if (MiniAppPageStack* stack = MiniAppPageStack::of(this); stack && stack->top() == this)
        stack->pop();
}

// ---- editor ----

ScheduledTimingView::ScheduledTimingView(ScheduledServices services, std::optional<NativeSchedule> job,
                                         QString question, QWidget* parent)
    : QWidget(parent), services_(std::move(services)),
      model_(std::move(job), std::move(question), services_.clock ? *services_.clock : Clock::system(),
             services_.device)
{
    setObjectName(QStringLiteral("timing-editor"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    page_ = new MiniAppDetailPage(MiniDesignPageLayout::form, this);
    outer->addWidget(page_);
    column_ = page_->column();

    // The timing card: a field per choice, in the editing look.
    auto* card = new KitPanel(Palette::surface(), 18, true, page_);
    card_ = card;
    setMiniDesignEditing(card, true);
    auto* rows = flatColumn(card, 0);
    repeat_ = new QComboBox(card);
    repeat_->setObjectName(QStringLiteral("repeat"));
    repeat_->setAccessibleName(QStringLiteral("Repeat"));
    // The items stand in the order of cadences(), with no data of their own. Both the change
    // handler and render() turn an index into a cadence by that order, so an item added elsewhere
    // would shift them.
    for (const Cadence cadence : ScheduledTimingStore::cadences())
        repeat_->addItem(ScheduledTimingStore::label(cadence));
    // Read while the schedule's own timing is kept and no cadence is chosen.
    repeat_->setPlaceholderText(QStringLiteral("Choose"));
    repeat_->setMinimumHeight(44);
    // In the fields' look, with the text of the card's other values.
    KitFieldControl::apply(*repeat_, MiniDesignText::font(TextStyle::body));
    repeatRow_ = field(QStringLiteral("Repeat"), repeat_, card);
    rows->addWidget(repeatRow_);

    dayRow_ = new QWidget(card);
    auto* dayColumn = new QVBoxLayout(dayRow_);
    dayColumn_ = dayColumn;
    auto* daysLabel = new MiniDesignLabel(QStringLiteral("Days"), MiniDesignText::font(TextStyle::subheadline),
                                          Palette::secondaryText(), dayRow_);
    daysLabel->setContentsMargins(8, 0, 8, 0);
    dayColumn->addWidget(daysLabel);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(8);
    for (int day = 0; day < 7; ++day) {
        auto* toggle = new DayToggle(model_.dayShortSymbol(day), model_.dayName(day), dayRow_);
        // clicked comes from the user only, not from the setChecked() in render(); toggled would
        // come from both. The number of the day, 0 to 6, is also its place in days_ and its grid
        // column.
        connect(toggle, &QAbstractButton::clicked, this, [this, day](bool on) {
            if (!syncing_)
                model_.setDay(day, on);
        });
        days_[size_t(day)] = toggle;
        grid->addWidget(toggle, 0, day);
    }
    dayColumn->addLayout(grid);
    rows->addWidget(dayRow_);

    date_ = new QDateEdit(card);
    date_->setObjectName(QStringLiteral("date"));
    date_->setAccessibleName(QStringLiteral("Date"));
    date_->setCalendarPopup(true);
    date_->setMinimumHeight(44);
    dateRow_ = field(QStringLiteral("Date"), date_, card);
    rows->addWidget(dateRow_);
    time_ = new QTimeEdit(card);
    time_->setObjectName(QStringLiteral("time"));
    time_->setAccessibleName(QStringLiteral("Time"));
    // The format comes from the device calendar that was passed in, so the field follows its
    // locale and not the application's default one.
    time_->setDisplayFormat(services_.device.locale.timeFormat(QLocale::ShortFormat));
    time_->setMinimumHeight(44);
    KitFieldControl::apply(*time_, MiniDesignText::font(TextStyle::body));
    timeRow_ = field(QStringLiteral("Time"), time_, card);
    rows->addWidget(timeRow_);
    // The card scrolls with the sheet: a wheel passing over a field must not change the timing.
    for (QWidget* turning : std::initializer_list<QWidget*>{repeat_, date_, time_})
        passWheelUnlessFocused(turning);

    auto* zoneLabel = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::body), Palette::primaryText());
    zoneLabel->setObjectName(QStringLiteral("zone-label"));
    zoneLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    zoneLabel->setWordWrap(true);
    auto* zoneButton = new KitRowButton(zoneLabel, card);
    zoneButton->setObjectName(QStringLiteral("time-zone"));
    zoneButton->setMinimumHeight(44);
    // render() casts zone_ back to a KitRowButton and its row to a MiniDesignLabel without a
    // check, so both types have to stay as they are made here.
    zone_ = zoneButton;
    zoneRow_ = new MiniDesignField(QStringLiteral("Time zone"), Qt::AlignVCenter, zoneButton, card);
    rows->addWidget(zoneRow_);
    connect(zoneButton, &QAbstractButton::clicked, this, &ScheduledTimingView::openZonePicker);
    kept_ = new MiniDesignNotice(QString::fromUtf8(ScheduledTimingStore::keptTitle),
                                 QString::fromUtf8(ScheduledTimingStore::keptMessage), QStringLiteral("clock"), page_);
    kept_->setObjectName(QStringLiteral("timing-kept"));
    kept_->hide();
    // The controls first: in a short sheet they stay in view and the notice under them scrolls.
    column_->addWidget(card);
    column_->addWidget(kept_);
    column_->addStretch(1);

    connect(repeat_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 while no cadence is shown, and that must not reach the array.
        if (!syncing_ && index >= 0)
            model_.setCadence(ScheduledTimingStore::cadences()[size_t(index)]);
    });
    connect(date_, &QDateEdit::dateChanged, this, [this](QDate date) {
        // Without this test the date written by render() would come back to the store as if the
        // user had picked it.
        if (!syncing_)
            model_.setPickerDate(date);
    });
    connect(time_, &QTimeEdit::timeChanged, this, [this](QTime time) {
        if (!syncing_)
            model_.setPickerTime(time);
    });

    // The footer: what comes next, and the hand-off.
    auto* bar = new QWidget;
    auto* barColumn = new QVBoxLayout(bar);
    barColumn_ = barColumn;
    auto* footnote = new MiniAppFootnote(model_.footnote(), bar);
    auto* proceed = new MiniDesignAction(
        QStringLiteral("Continue in Quibb"), QStringLiteral("sparkle"), MiniDesignActionKind::primary, false,
        std::nullopt, std::nullopt, [this] { continueInQuibb(); }, bar);
    proceed->setObjectName(QStringLiteral("continue-in-quibb"));
    auto* footer = new QWidget(bar);
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn_ = footerColumn;
    footerColumn->addWidget(footnote);
    footerColumn->addWidget(proceed);
    barColumn->addWidget(readableWidth(footer, MiniDesignPageLayout::form));
    page_->setBottomBar(bar);

    // Read before space() first changes it, as this is the value the roomy layout returns to. All
    // the rows and columns space() touches exist by now.
    roomySpacing_ = column_->spacing();
    space(false);
    connect(&model_, &ChangeNotifier::changed, this, &ScheduledTimingView::render);
    // The first pass shows the store as constructed; the schedule's own timing follows when the
    // editor is first shown.
    render();
}

void ScheduledTimingView::space(bool tight)
{
    tight_ = tight;
    // The tight layout takes 10 off the top and bottom of each of these rows, which saves 20 a
    // row. The zone row goes from 10 to 4 and saves 12.
    const int pad = tight ? 6 : 16;
    for (QWidget* row : {repeatRow_, dateRow_, timeRow_})
        row->setContentsMargins(16, pad, 16, pad);
    zoneRow_->setContentsMargins(16, tight ? 4 : 10, 16, tight ? 4 : 10);
    dayColumn_->setContentsMargins(8, tight ? 8 : 16, 8, tight ? 8 : 16);
    dayColumn_->setSpacing(tight ? 8 : 12);
    // The roomy value is the page's own spacing, kept from the constructor, and not a number
    // repeated here.
    column_->setSpacing(tight ? 12 : roomySpacing_);
    barColumn_->setContentsMargins(20, tight ? 12 : 20, 20, tight ? 12 : 20);
    footerColumn_->setSpacing(tight ? 8 : 14);
}

void ScheduledTimingView::resizeEvent(QResizeEvent* event)
{
    // Margins are set only when the height crosses tightBelow, not at each step of a resize.
    // tight_ remembers the side, so a resize that stays on it costs nothing more.
    QWidget::resizeEvent(event);
    // A short sheet (a small window) tightens the rows, so that the card's controls stay in view
    // between the summary and the pinned action instead of below the fold.
    if (const bool tight = height() < tightBelow; tight != tight_)
        space(tight);
}

void ScheduledTimingView::showEvent(QShowEvent* event)
{
    // std::exchange sets loaded_ and returns its old value: false at the first showing, true at
    // later ones. The timing is thus filled in once for each editor and what the user has changed
    // since is kept.
    QWidget::showEvent(event);
    // The schedule's own timing is read in when the editor first appears; coming back from the
    // zone picker keeps the zone chosen there.
    if (!std::exchange(loaded_, true))
        model_.fillFromJob();
}

void ScheduledTimingView::openZonePicker()
{
    MiniAppPageStack* stack = MiniAppPageStack::of(this);
    // Without a stack around the editor there is nowhere to push the picker, and the click does
    // nothing.
    if (!stack)
        return;
    // The picker's callback holds a guarded pointer, so a choice made after the editor has gone is
    // dropped.
    QPointer<ScheduledTimingView> self(this);
    stack->push(new ScheduledTimeZonePickerView(model_.timezone(), services_.device,
                                                [self](const QString& zone) {
                                                    if (self)
                                                        self->model_.setTimezone(zone);
                                                }),
                QStringLiteral("Time zone"));
}

bool ScheduledTimingView::continueInQuibb()
{
    const std::optional<QuibbHandoff> handoff = model_.continueStep();
    // The store decides whether the timing can be handed on. Without a hand-off nothing is
    // emitted, and so the sheet stays open with the user's choices.
    if (!handoff)
        return false;
    // onAsk may be unset; the editor still reports the hand-off then. The call comes before the
    // signal, because the signal closes the sheet that holds this editor.
    if (services_.onAsk)
        services_.onAsk(*handoff);
    emit handedOff();
    return true;
}

void ScheduledTimingView::render()
{
    // Held for the whole pass: setting the index, date or time below emits the same signals as a
    // user's change, and each handler returns early while this is true.
    syncing_ = true;
    if (summary_) {
        summary_->hide();
        summary_->deleteLater();
    }
    summary_ = new MiniDesignRow(model_.summary(), model_.zoneSubtitle(), QStringLiteral("calendar"));
    summary_->setObjectName(QStringLiteral("timing-summary"));
    summary_->setAccessibleName(model_.summary() + QStringLiteral(", ") + model_.zoneSubtitle());
    // Back to the top of the column. The old summary, hidden but not yet deleted, moves down one
    // place.
    column_->insertWidget(0, summary_);
    kept_->setVisible(model_.keptExpression().has_value());
    const auto& all = ScheduledTimingStore::cadences();
    const std::optional<Cadence> cadence = model_.shownCadence();
    // The place in cadences() is the combo box index: the third cadence gives 2. No cadence gives
    // -1, which selects nothing and lets the placeholder show.
    repeat_->setCurrentIndex(cadence ? int(std::find(all.begin(), all.end(), *cadence) - all.begin()) : -1);
    dayRow_->setVisible(model_.showsDays());
    for (int day = 0; day < 7; ++day)
        days_[size_t(day)]->setChecked(model_.days().count(day) > 0);
    dateRow_->setVisible(model_.showsDate());
    // The pickers are set even while their rows are hidden, so a row that appears later already
    // holds the store's value.
    date_->setDate(model_.pickerDate());
    // No time of the pickers' own under a kept timing: it comes with the cadence the user chooses.
    timeRow_->setVisible(model_.shownTime().has_value());
    time_->setTime(model_.pickerTime());
    auto* zoneButton = static_cast<KitRowButton*>(zone_);
    static_cast<MiniDesignLabel*>(zoneButton->row())->setText(model_.zoneRowLabel() + QStringLiteral("  \u203A"));
    zoneButton->setAccessibleName(QStringLiteral("Time zone, ") + model_.zoneRowLabel());
    if (model_.error() && !notice_) {
        notice_ =
            new MiniDesignNotice(QStringLiteral("Check the timing"), *model_.error(), QStringLiteral("clock"), page_);
        notice_->setObjectName(QStringLiteral("timing-error"));
        // The place is looked up because it varies: the card is normally at 1 and the notice goes
        // to 2, but with an old summary still in the column they are at 2 and 3. Later errors only
        // change the notice's text.
        column_->insertWidget(column_->indexOf(card_) + 1, notice_);
    } else if (model_.error()) {
        static_cast<MiniDesignNotice*>(notice_)->messageView()->setText(*model_.error());
    }
    // Cleared last, after the final control is written; from here on changes count as the user's
    // again.
    syncing_ = false;
}

// ---- sheet ----

ScheduledTimingSheet::ScheduledTimingSheet(ScheduledServices services, std::optional<NativeSchedule> job,
                                           QString question, QWidget* parent)
    : KitSheet(parent, QSize(600, 760))
{
    setObjectName(QStringLiteral("timing-sheet"));
    // The sheet deletes itself on closing, so whoever opened it should hold it through a guarded
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // Made before the titles are set, since both the window's and the stack's title are read from
    // the editor's store.
    editor_ = new ScheduledTimingView(std::move(services), std::move(job), std::move(question));
    setWindowTitle(editor_->model().title());
    setAccessibleName(windowTitle());
    // The stack's bar is the sheet's: "Cancel" where its back control goes once the zone picker is pushed.
    pages_ = new MiniAppPageStack(editor_, editor_->model().title(), this);
    wayOut()->setObjectName(QStringLiteral("cancel"));
    pages_->setRootLeading(wayOut());
    // The sheet's own bar is hidden, or there would be two bars, one above the other.
    setBarShown(false);
    setContent(pages_, Content::fills);
    // A finished hand-off ends the sheet as accepted. handedOff comes only after the request has
    // been passed on, so the sheet is not closed before that.
    connect(editor_, &ScheduledTimingView::handedOff, this, &QDialog::accept);
}

} // namespace tessary

/*
 * Draws three Monday pages that lead from one to the next: the boards, the items of one board, and
 * one item. The two list pages install row callbacks once, in the constructor, and these read the
 * store by index whenever a row is needed. Store changes then take two routes: row changes go
 * straight to the rows, while general changes call render() for the headings, pickers, paging row
 * and status blocks. Searches, filters, clicks and paging are handed to the screen. The item page
 * has no list and builds its column from the store.
 */
#include "Tessary/features/worktools/ui/MondayViews.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/features/worktools/WorkToolsStyle.h"
#include "Tessary/features/worktools/ui/WorkToolBlocks.h"
#include "Tessary/features/worktools/ui/WorkToolList.h"
#include "Tessary/features/worktools/ui/WorkToolReader.h"
#include "Tessary/ui/kit/MiniAppIcon.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace tessary {

namespace {

// Plain text keeps a board description that happens to contain markup from being rendered as rich
// text, and wrapping lets a long one grow downwards.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// ---- boards ----

NativeMondayView::NativeMondayView(MondayBoardsScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen), rows_(new WorkToolRows(this))
{
    // In the page's column, as every page stands; the rows and the search keep their insets.
    QVBoxLayout* layout = pageColumn(this, MiniDesignPageLayout::list);
    // The text goes to the screen's search() as a query. The rows below are not filtered against
    // it.
    search_ = submitSearchField(tr("Find a board"), this, [this](const QString& query) { screen_.search(query); });
    auto* header = paddedRow(nullptr, {20, 8, 20, 8}, 10);
    header->addWidget(new MiniAppIcon(QStringLiteral("monday"), 26, QStringLiteral("monday"), this));
    header->addWidget(plainLabel(tr("Your connected workspace"), this), 1);
    layout->addWidget(searchRow(search_));
    layout->addLayout(header);
    const NativeMondayBoardsStore& store = screen_.store();
    // Each board goes into group 0, because the store's list is shown as it is. The callbacks hold
    // the store by reference, so they need no reinstalling when boards arrive, but the store must
    // outlive the rows.
    rows_->setEntries({.count = [&store] { return store.boards().size(); },
                       .group = [](size_t) { return 0; },
                       .row =
                           [&store](size_t i) {
                               const NativeMondayBoard& board = store.boards()[i];
                               WorkToolRow row{.kind = WorkToolRow::Kind::card,
                                               .title = board.name,
                                               .symbol = QStringLiteral("rectangle.3.group"),
                                               .tint = WorkToolsStyle::mondayAccent().current(),
                                               .accessibleText = board.name,
                                               .tag = int(i)};
                               // "Open board" is added last on each card. A board described as
                               // "Roadmap" gets two lines, and one with a missing or empty
                               // description gets just "Open board".
                               if (board.description && !board.description->isEmpty())
                                   row.lines << *board.description;
                               row.lines << tr("Open board");
                               return row;
                           }});
    list_ = new WorkToolList(this);
    list_->setAccessibleName(tr("Boards"));
    list_->setRows(rows_);
    layout->addWidget(list_, 1);
    blocks_ = new WorkToolBlocks(
        {tr("Loading Monday"), tr("Couldn’t load"), tr("Try again"), QStringLiteral("rectangle.3.group"),
         tr("No boards on this page"), tr("Try another board name.")},
        [this] { refresh(); }, this);
    layout->addWidget(blocks_);
    // Connected directly, without a check of the view, because this page shows one kind of entry.
    // render() therefore does not touch the entries.
    connect(&store, &RowsNotifier::rowsChanged, rows_, &WorkToolRows::follow);
    connect(&store, &ChangeNotifier::changed, this, &NativeMondayView::render);
    connect(&screen_, &WorkToolScreen::changed, this, &NativeMondayView::render);
    // A query typed for one account should not linger in the field after a switch to another.
    connect(&screen_, &WorkToolScreen::accountChanged, search_, &QLineEdit::clear);
    connect(list_, &WorkToolList::rowActivated, &screen_, &MondayBoardsScreen::openBoard);
    // The cursor is read when the paging row appears, not when the row was made, so it is the
    // store's latest. render() adds that row only while a cursor exists; value_or() covers its
    // having gone since.
    connect(list_, &WorkToolList::pagingShown, this,
            [this] { screen_.more(pageToken(screen_.store().cursor().value_or(QString()))); });
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, &NativeMondayView::refresh);
    // Draws the first state, since the signals report only later changes. It needs the rows and
    // blocks created above.
    render();
}

void NativeMondayView::render()
{
    const NativeMondayBoardsStore& store = screen_.store();
    // Set on each render because the heading depends on whether a search is active.
    rows_->setHead({{.kind = WorkToolRow::Kind::header,
                     .title = screen_.query().isEmpty() ? tr("Your boards") : tr("Board search")}});
    std::vector<WorkToolRow> tail;
    // A cursor means another page can be asked for. After an error the row is withheld, since its
    // appearance would request that page again.
    if (store.cursor() && !store.error())
        tail.push_back({.kind = WorkToolRow::Kind::paging, .title = tr("Loading more boards…")});
    rows_->setTail(std::move(tail));
    const bool loading = store.loading();
    const bool empty = store.boards().empty();
    blocks_->showForList(loading, empty, store.error());

    // Left unset while loading, or when there is no error but the screen is not current. With an
    // error, a current screen makes it partial and any other makes it error. Otherwise the board
    // count decides between empty and ready.
    std::optional<MiniAppLoadVisit::Outcome> outcome;
    if (!loading) {
        if (store.error())
            outcome = screen_.current() ? MiniAppLoadVisit::Outcome::partial : MiniAppLoadVisit::Outcome::error;
        else if (screen_.current())
            outcome = empty ? MiniAppLoadVisit::Outcome::empty : MiniAppLoadVisit::Outcome::ready;
    }
    outcome_.report(this, outcome);
}

// ---- one board ----

NativeMondayBoardView::NativeMondayBoardView(MondayBoardScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen), rows_(new WorkToolRows(this))
{
    // In the page's column, as every page stands; the rows and the search keep their insets.
    QVBoxLayout* layout = pageColumn(this, MiniDesignPageLayout::list);
    search_ = submitSearchField(tr("Search item names"), this, [this](const QString& query) { screen_.search(query); });
    layout->addWidget(searchRow(search_));
    auto* filter = new QWidget(this);
    auto* filterLayout = new QVBoxLayout(filter);
    filterLayout->setContentsMargins(20, 8, 20, 8);
    // Created blank; render() fills it and hides it when there is nothing to say.
    description_ = plainLabel(QString(), filter);
    filterLayout->addWidget(description_);
    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(plainLabel(tr("Status"), filter));
    picker_ = new QComboBox(filter);
    picker_->setAccessibleName(tr("Status"));
    pickerRow->addWidget(picker_, 1);
    filterLayout->addLayout(pickerRow);
    layout->addWidget(filter);
    const NativeMondayBoardStore& store = screen_.store();
    // This heading does not change with the search, so it is set once here and not in render().
    rows_->setHead({{.kind = WorkToolRow::Kind::header, .title = tr("Items")}});
    rows_->setEntries({.count = [&store] { return store.items().size(); },
                       .group = [](size_t) { return 0; },
                       .row =
                           [&store](size_t i) {
                               const NativeMondayItem& item = store.items()[i];
                               // Picks out the status, people and date to show in the row. Each
                               // may be missing: an item with people but no date or status gets
                               // one line and no badge.
                               const auto fields = MondayItemRowFields::of(item);
                               WorkToolRow row{.kind = WorkToolRow::Kind::entry, .title = item.name, .tag = int(i)};
                               if (!fields.status.isEmpty()) {
                                   row.badge = fields.status;
                                   row.badgeColour = QColor(QStringLiteral("#AF52DE"));
                               }
                               if (!fields.people.isEmpty())
                                   row.lines << fields.people;
                               if (fields.date)
                                   row.lines << *fields.date;
                               row.accessibleText = item.name;
                               return row;
                           }});
    list_ = new WorkToolList(this);
    list_->setAccessibleName(tr("Items"));
    list_->setRows(rows_);
    layout->addWidget(list_, 1);
    blocks_ = new WorkToolBlocks(
        {tr("Loading Monday"), tr("Couldn’t load"), tr("Try again"), QStringLiteral("line.3.horizontal.decrease"),
         tr("No matching items"), tr("Try another item name or status.")},
        [this] { refresh(); }, this);
    layout->addWidget(blocks_);
    // Refilling the picker in render() also changes its index. The flag keeps that from reaching
    // setStatus(), and the index test skips the -1 that clear() produces.
    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!syncingPicker_ && index >= 0)
            screen_.setStatus(picker_->itemData(index).toString());
    });
    connect(&store, &RowsNotifier::rowsChanged, rows_, &WorkToolRows::follow);
    connect(&store, &ChangeNotifier::changed, this, &NativeMondayBoardView::render);
    connect(&screen_, &WorkToolScreen::changed, this, &NativeMondayBoardView::render);
    // Clears the typed text when the account changes, as the search belonged to the account
    // before.
    connect(&screen_, &WorkToolScreen::accountChanged, search_, &QLineEdit::clear);
    connect(list_, &WorkToolList::rowActivated, &screen_, &MondayBoardScreen::openItem);
    connect(list_, &WorkToolList::pagingShown, this,
            [this] { screen_.more(pageToken(screen_.store().cursor().value_or(QString()))); });
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, &NativeMondayBoardView::refresh);
    render();
}

// Updates what surrounds the items: description, status choices, paging row and blocks. The item
// rows are kept up by follow(), so they are not rebuilt here.
void NativeMondayBoardView::render()
{
    const NativeMondayBoardStore& store = screen_.store();
    const auto& board = store.board();
    // Both the board and its description are optional, and either one missing gives a blank label.
    description_->setText(board && board->description ? *board->description : QString());
    // Judged by the label's own text, so a description that is present but empty is hidden as well
    // and leaves no gap above the picker.
    description_->setVisible(!description_->text().isEmpty());

    // The choices are read again on each render, as they may change with the screen's state. The
    // flag has to stay up until the selection is restored, or clearing the picker and adding the
    // first choice would overwrite the status.
    syncingPicker_ = true;
    picker_->clear();
    for (const auto& [label, value] : screen_.statusChoices()) {
        picker_->addItem(label, value);
        // Selects the item just added. For the second choice the count is 2, so index 1 is set; if
        // no value matches, the first choice stays current.
        if (value == screen_.status())
            picker_->setCurrentIndex(picker_->count() - 1);
    }
    syncingPicker_ = false;

    std::vector<WorkToolRow> tail;
    if (store.cursor() && !store.error())
        tail.push_back({.kind = WorkToolRow::Kind::paging, .title = tr("Loading more items…")});
    rows_->setTail(std::move(tail));
    // The blocks get the store's state as it is, error included. Unlike the boards page, this one
    // reports no load outcome.
    blocks_->showForList(store.loading(), store.items().empty(), store.error());
}

// ---- one item ----

NativeMondayItemView::NativeMondayItemView(MondayItemScreen& screen, QWidget* parent)
    : WorkToolDetailPage(screen, parent), screen_(screen)
{
    // Called here and not left to the base constructor, where a virtual call would not yet reach
    // this class's build().
    render();
}

void NativeMondayItemView::build(QVBoxLayout* column)
{
    const MondayItemStore& store = screen_.store();
    // An item already held is shown even while the store is loading, so a refresh does not blank
    // the page.
    if (const NativeMondayItem* shown = store.item()) {
        QVBoxLayout* header = WorkToolReader::section(column, QString());
        // Dereferences page() without a test, so it relies on the store having a page whenever
        // item() is not null.
        WorkToolReader::text(header, store.page()->board.name, true);
        WorkToolReader::text(header, shown->name, false, true, true);
        QVBoxLayout* details = WorkToolReader::section(column, tr("Details"));
        for (const auto& field : shown->fields)
            WorkToolReader::fact(details, field.label, NativeMondayItem::display(field));
        // Gives the section a line of its own when there are no fields, so the heading does not
        // stand over nothing.
        if (shown->fields.empty())
            WorkToolReader::footnote(details, tr("No readable column values returned."));
        QVBoxLayout* actions = WorkToolReader::section(column, QString());
        WorkToolReader::askButton(actions, screen_.session(), [this] { screen_.ask(); });
        // The address only decides whether the button exists. The click goes to openInMonday()
        // without a captured address, so the screen settles the target at that moment.
        if (screen_.openAddress())
            actions->addWidget(new MiniDesignAction(tr("Open in Monday"), QStringLiteral("arrow.up.right"),
                                                    MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
                                                    [this] { screen_.openInMonday(); }));
    } else if (store.loading()) {
        column->addWidget(new MiniDesignLoading(tr("Loading item"), 4));
    } else if (!store.error()) {
        column->addWidget(new MiniDesignEmpty(QStringLiteral("rectangle.slash"), tr("Item unavailable"),
                                              tr("It may have moved, been removed, or require more access."),
                                              std::nullopt, emptyTitleFont()));
    }
    // Separate from the chain above, so the notice and its retry button can also appear beneath an
    // item that is already shown.
    if (const auto& error = store.error()) {
        column->addWidget(new MiniDesignNotice(tr("Couldn’t load"), *error, QStringLiteral("exclamationmark.circle")));
        column->addWidget(new MiniDesignAction(tr("Try again"), std::nullopt, MiniDesignActionKind::secondary, false,
                                               std::nullopt, std::nullopt, [this] { retry(); }));
    }
}

} // namespace tessary

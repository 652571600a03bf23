/*
 * Shows a period's balances, spending chart and transaction list from one shared LinkMoneyStore,
 * with sheets to pick the month and the filters and a page for a single transaction. Choices made
 * in the controls go to the store, and when the store signals a change, refresh() on the screen
 * and render() on an open transaction page read it anew. The list model keeps transaction pointers
 * instead of copies and gathers them again in each refresh(). While refresh() fills the controls,
 * filling_ is true so that their handlers don't send the store its own values back.
 */
#include "Tessary/features/money/ui/NativeMoneyView.h"

#include "Tessary/features/money/MoneyStyle.h"
#include "Tessary/features/money/ui/NativeMoneyChart.h"
#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignFact.h"
#include "Tessary/ui/kit/MiniDesignMetric.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/miniapp/NativeFinanceSupport.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"
#include "TessaryCore/money/NativeMoneyChartSeries.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/features/money/ui/MoneyText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

namespace tessary {

namespace {

// Takes 1 to 12. The standalone form is the one a locale uses for a month named without a day,
// which some languages spell differently.
QString monthName(int month)
{
    return QLocale().standaloneMonthName(month, QLocale::LongFormat);
}

// A day's heading or one transaction: title and account over the amount.
QSize transactionRowSize(const QStyleOptionViewItem&, const QModelIndex& index)
{
    // Headings and transactions differ in height, so the role is asked for each row; the painter
    // below relies on the same role to tell them apart.
    return QSize(320, index.data(MoneyTransactionRows::headerRole).toBool() ? 36 : MoneyStyle::activityRowHeight);
}

// A heading is one line at the bottom of its row. For a transaction the amount is measured first
// and keeps its full width, and the title and account are elided into what is left. In a row 400
// wide, r is 360; an amount 80 wide reserves 84, which leaves 360 - 84 - 12 = 264 for the text.
void paintTransactionRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QRect r = option.rect.adjusted(20, 2, -20, -2);
    const QColor secondary = Palette::secondaryText().current();
    if (index.data(MoneyTransactionRows::headerRole).toBool()) {
        p->setFont(MiniDesignText::font(TextStyle::footnote, QFont::DemiBold));
        p->setPen(secondary);
        p->drawText(r, Qt::AlignLeft | Qt::AlignBottom, index.data(Qt::DisplayRole).toString());
        return;
    }
    // The focus tint covers the whole row, margins included, and has to be painted before the text
    // so that it lies behind it.
    if (option.state & QStyle::State_HasFocus)
        p->fillRect(option.rect, QColor(0, 0, 0, 14));
    const QFont amountFont = MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold);
    const QString amount = index.data(MoneyTransactionRows::amountRole).toString();
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount) + 4;
    // An amount wider than the row would make this negative, so it stops at zero and the title and
    // account get no room.
    const int textWidth = std::max(0, r.width() - amountWidth - 12);
    const QFontMetrics title(MiniDesignText::font(TextStyle::body));
    const QFontMetrics caption(MiniDesignText::font(TextStyle::caption));
    // Centres title, 4 pixel gap and caption as one block: with heights of 20 and 14 the block is
    // 38, so it starts 19 above the row's centre.
    const int top = r.center().y() - (title.height() + 4 + caption.height()) / 2;
    p->setFont(MiniDesignText::font(TextStyle::body));
    p->setPen(Palette::primaryText().current());
    p->drawText(QRect(r.left(), top, textWidth, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                title.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    p->setFont(MiniDesignText::font(TextStyle::caption));
    p->setPen(secondary);
    p->drawText(
        QRect(r.left(), top + title.height() + 4, textWidth, caption.height()), Qt::AlignLeft | Qt::AlignVCenter,
        caption.elidedText(index.data(MoneyTransactionRows::subtitleRole).toString(), Qt::ElideRight, textWidth));
    p->setFont(amountFont);
    p->setPen(Palette::primaryText().current());
    p->drawText(QRect(r.right() - amountWidth, r.top(), amountWidth, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                amount);
}

} // namespace

// ---- transactions model ----

MoneyTransactionRows::MoneyTransactionRows(const LinkMoneyStore& store, QObject* parent)
    : QAbstractListModel(parent), store_(store)
{
}

// A valid parent is a row, and rows of a flat list have no children, hence zero.
int MoneyTransactionRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

// Flattens the filtered days into one list: two days with two and one transactions give five rows,
// heading, two entries, heading, one entry. The rows hold the pointers that come from the store,
// so this has to run again after the store changes and before the rows are next read.
void MoneyTransactionRows::rebuild()
{
    beginResetModel();
    rows_.clear();
    for (const NativeMoneyDay& day : LinkMoneyStore::days(store_.filteredTransactions())) {
        // A null transaction is what marks a row as a day's heading; data() and transaction() both
        // depend on it.
        rows_.push_back({day.date, nullptr});
        for (const NativeMoneyTransaction* t : day.transactions)
            rows_.push_back({day.date, t});
    }
    endResetModel();
}

// Null for a heading as well as for a row out of range, so callers need a single check before they
// open anything.
const NativeMoneyTransaction* MoneyTransactionRows::transaction(int row) const
{
    return row >= 0 && row < int(rows_.size()) ? rows_[size_t(row)].transaction : nullptr;
}

QVariant MoneyTransactionRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const Row& row = rows_[size_t(index.row())];
    // Answered before the heading and transaction cases split, because the size and paint
    // functions ask it of both kinds of row.
    if (role == headerRole)
        return row.transaction == nullptr;
    // A heading has only its date to give, as shown text and to screen readers; any other role
    // gets an empty value.
    if (!row.transaction)
        return role == Qt::DisplayRole || role == Qt::AccessibleTextRole ? NativeFinanceFormat::date(row.date)
                                                                         : QVariant();
    const NativeMoneyTransaction& t = *row.transaction;
    // Without loaded data the currency falls back to an empty string, so that formatting doesn't
    // dereference a missing snapshot.
    const QString currency = store_.data() ? store_.data()->currency : QString();
    const QString amount = NativeFinanceFormat::money(t.amount, currency, false);
    const NativeMoneyAccount* account = store_.account(t.account_id);
    QString subtitle = account ? account->name : QStringLiteral("Linked account");
    // Either sign is enough: the status text, or the optional flag, which counts as false when
    // absent.
    if (t.status == u"pending" || t.pending.value_or(false))
        subtitle += QStringLiteral(" · Pending");
    switch (role) {
    case Qt::DisplayRole: return t.name;
    case Qt::AccessibleTextRole: return t.name + QStringLiteral(", ") + amount;
    case amountRole: return amount;
    case subtitleRole: return subtitle;
    case idRole: return t.id;
    default: return {};
    }
}

// ---- month picker ----

NativeMoneyMonthPicker::NativeMoneyMonthPicker(const QString& shown, const QString& latest, QWidget* parent)
    : MoneySheet(parent, false), latest_(latest)
{
    setWindowTitle(QStringLiteral("Choose month"));
    // Three sources in rising order of precedence: today's date, then the latest month, then the
    // month on screen. The last one read successfully decides what the boxes start on, so the
    // order matters.
    int year = QDate::currentDate().year();
    int month = QDate::currentDate().month();
    NativeMoneyMonthChoice::read(latest, year, month);
    NativeMoneyMonthChoice::read(shown, year, month);
    setMostSize(QSize(420, 320));
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(24, 12, 24, 20);
    layout->setSpacing(16);
    auto* row = new QHBoxLayout;
    month_ = new QComboBox(this);
    month_->setAccessibleName(QStringLiteral("Month"));
    for (int m = 1; m <= 12; ++m)
        month_->addItem(monthName(m), m);
    // Months were added from 1 to 12, so the index is one less than the month: March, 3, is at
    // index 2.
    month_->setCurrentIndex(month - 1);
    year_ = new QComboBox(this);
    year_->setAccessibleName(QStringLiteral("Year"));
    const int upper = NativeMoneyMonthChoice::upperYear(latest, year);
    // Years run from the newest down, so a year's index says nothing about its number; the number
    // travels as the item's data.
    for (int y = upper; y >= NativeMoneyMonthChoice::firstYear; --y)
        year_->addItem(QString::number(y), y);
    // findData gives -1 for a year that isn't listed, which becomes 0, the newest year.
    year_->setCurrentIndex(std::max(0, year_->findData(year)));
    row->addWidget(month_);
    row->addWidget(year_);
    layout->addLayout(row);
    layout->addStretch(1);
    done_ = setConfirm(QStringLiteral("Done"));
    connect(done_, &QAbstractButton::clicked, this, &QDialog::accept);
    // Connected only after both boxes are filled and done_ exists, since refresh() reads all three
    // and filling a box changes its index too.
    connect(month_, &QComboBox::currentIndexChanged, this, &NativeMoneyMonthPicker::refresh);
    connect(year_, &QComboBox::currentIndexChanged, this, &NativeMoneyMonthPicker::refresh);
    // No signal reached refresh() while the boxes were filled, so the button's first state is set
    // here.
    refresh();
}

// Built from the items' data, so neither the language of the month names nor the order of the
// years affects the key.
QString NativeMoneyMonthPicker::chosen() const
{
    return NativeMoneyMonthChoice::key(year_->currentData().toInt(), month_->currentData().toInt());
}

// Runs on every change of either box, as the two together decide whether the month may be chosen
// with regard to latest_.
void NativeMoneyMonthPicker::refresh()
{
    done_->setEnabled(
        NativeMoneyMonthChoice::doneEnabled(year_->currentData().toInt(), month_->currentData().toInt(), latest_));
}

// ---- filter sheet ----

LinkFilterSheet::LinkFilterSheet(LinkMoneyStore& store, QWidget* parent) : MoneySheet(parent, false), store_(store)
{
    setWindowTitle(QStringLiteral("Filter transactions"));
    setWayOut(QStringLiteral("Done"));
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(24, 12, 24, 20);
    auto* account = new QComboBox(this);
    account->setAccessibleName(QStringLiteral("Account"));
    account->addItem(QStringLiteral("All accounts"), QString());
    // Before data has loaded the box offers just "All accounts".
    if (store.data())
        for (const NativeMoneyAccount& a : store.data()->accounts)
            account->addItem(a.name, a.id);
    // A filter whose account is no longer listed gives -1 and so shows as "All accounts"; the
    // store's filter itself isn't changed by this. The category box below works the same way.
    account->setCurrentIndex(std::max(0, account->findData(store.filters().account)));
    auto* category = new QComboBox(this);
    category->setAccessibleName(QStringLiteral("Category"));
    category->addItem(QStringLiteral("All categories"), QString());
    for (const QString& key : store.categories())
        category->addItem(NativeFinanceFormat::category(key), key);
    category->setCurrentIndex(std::max(0, category->findData(store.filters().category)));
    // In the same order as the labels below, because the control reports an index: segment 1,
    // "Out", stands for "out". A stored direction not found here selects segment 0.
    const QStringList directions{QStringLiteral("all"), QStringLiteral("out"), QStringLiteral("in")};
    auto* direction =
        new KitSegmentedControl({QStringLiteral("All"), QStringLiteral("Out"), QStringLiteral("In")},
                                int(std::max<qsizetype>(0, directions.indexOf(store.filters().direction))), this);
    direction->setAccessibleName(QStringLiteral("Direction"));
    layout->addWidget(
        moneyText(QStringLiteral("Account"), MiniDesignText::font(TextStyle::footnote, QFont::DemiBold), this));
    layout->addWidget(account);
    layout->addWidget(
        moneyText(QStringLiteral("Category"), MiniDesignText::font(TextStyle::footnote, QFont::DemiBold), this));
    layout->addWidget(category);
    layout->addWidget(
        moneyText(QStringLiteral("Direction"), MiniDesignText::font(TextStyle::footnote, QFont::DemiBold), this));
    layout->addWidget(direction);
    auto* reset = new QPushButton(QStringLiteral("Clear filters"), this);
    layout->addWidget(reset, 0, Qt::AlignLeft);
    layout->addStretch(1);
    // Each choice takes effect in the store at once, not when the sheet closes. QComboBox emits
    // activated only for a person's choice, so the index changes made in code here don't come back
    // as filters.
    connect(account, &QComboBox::activated, this,
            [this, account] { store_.setAccountFilter(account->currentData().toString()); });
    connect(category, &QComboBox::activated, this,
            [this, category] { store_.setCategoryFilter(category->currentData().toString()); });
    connect(direction, &KitSegmentedControl::chosen, this,
            [this, directions](int i) { store_.setDirection(directions[i]); });
    connect(reset, &QPushButton::clicked, this, [this, account, category, direction] {
        // The search text belongs to the screen's search box, not to this sheet. It is copied
        // before the clear and put back after it, so "Clear filters" leaves the search as it was.
        const QString query = store_.filters().query;
        store_.clearFilters();
        store_.setQuery(query);
        account->setCurrentIndex(0);
        category->setCurrentIndex(0);
        direction->setSelected(0);
    });
}

// ---- the screen ----

NativeMoneyView::NativeMoneyView(LinkMoneyStore& store, Links links, QWidget* parent)
    : QWidget(parent), store_(store), links_(std::move(links)), model_(new MoneyTransactionRows(store, this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* column = paddedColumn(page, {20, 12, 20, 20}, 12);
    // The page's own background shows behind it, in the reading column of a list page.
    scroll->setWidget(readableWidth(page, MiniDesignPageLayout::list));
    makeSeeThrough(scroll);
    outer->addWidget(scroll);

    access_ = new QWidget(page);
    auto* accessLayout = new QVBoxLayout(access_);
    accessLayout->setContentsMargins(0, 0, 0, 0);
    accessLayout->addWidget(new MiniDesignNotice(QStringLiteral("Review financial access"),
                                                 QStringLiteral("Reconnect Link to restore balances and transactions."),
                                                 QStringLiteral("building.columns"), access_));
    accessLayout->addWidget(new MiniDesignAction(
        QStringLiteral("Review access"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
        std::nullopt,
        [this] {
            if (links_.showConnection)
                links_.showConnection();
        },
        access_));
    column->addWidget(access_);

    auto* header = new QHBoxLayout;
    month_ = new QPushButton(page);
    month_->setMinimumHeight(44);
    currency_ = new QComboBox(page);
    currency_->setAccessibleName(QStringLiteral("Currency"));
    currency_->setMinimumHeight(44);
    auto* filters = new QPushButton(QStringLiteral("Filters"), page);
    filters->setMinimumHeight(44);
    header->addWidget(month_);
    header->addWidget(currency_);
    header->addStretch(1);
    header->addWidget(filters);
    column->addLayout(header);
    connect(month_, &QPushButton::clicked, this, &NativeMoneyView::openMonthPicker);
    connect(filters, &QPushButton::clicked, this, &NativeMoneyView::openFilters);
    connect(currency_, &QComboBox::activated, this, [this] {
        if (!filling_)
            store_.setCurrency(currency_->currentData().toString());
    });

    updating_ = moneyText(QStringLiteral("Updating period…"), MiniDesignText::font(TextStyle::footnote), page);
    column->addWidget(updating_);
    // The action raises the store's refresh counter by one, for example from 2 to 3.
    error_ = new NativeFinanceError(
        QString::fromUtf8(LinkMoneyStore::errorText), [this] { store_.setRefresh(store_.refresh() + 1); }, page);
    column->addWidget(error_);
    loading_ = new NativeFinanceLoading(QStringLiteral("accounts"), page);
    column->addWidget(loading_);

    content_ = new QWidget(page);
    auto* contentLayout = flatColumn(content_, 12);
    metrics_ = new QVBoxLayout;
    contentLayout->addLayout(metrics_);
    spent_ = moneyText(QString(), MiniDesignText::font(TextStyle::title2, QFont::DemiBold), content_);
    contentLayout->addWidget(spent_);
    chart_ = new NativeMoneyChart(content_);
    contentLayout->addWidget(chart_);
    readOut_ = moneyText(QString(), MiniDesignText::font(TextStyle::subheadline), content_);
    contentLayout->addWidget(readOut_);
    connect(chart_, &NativeMoneyChart::selectionChanged, this, [this] { readOut_->setText(chart_->summary()); });
    search_ = new QLineEdit(content_);
    search_->setPlaceholderText(QStringLiteral("Search transactions"));
    search_->setAccessibleName(QStringLiteral("Search transactions"));
    search_->setClearButtonEnabled(true);
    search_->setMinimumHeight(44);
    contentLayout->addWidget(search_);
    // textChanged also fires when code calls setText, as refresh() does, so the flag is what
    // separates typing from filling.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!filling_)
            store_.setQuery(text);
    });
    empty_ =
        moneyText(QStringLiteral("No matching transactions"), MiniDesignText::font(TextStyle::subheadline), content_);
    contentLayout->addWidget(empty_);
    list_ = new PaintedListView(content_);
    list_->setItemDelegate(new KitRowPainter(transactionRowSize, paintTransactionRow, list_, {}));
    list_->setModel(model_);
    list_->setAccessibleName(QStringLiteral("Transactions"));
    list_->setMinimumHeight(360);
    list_->setFrameShape(QFrame::NoFrame);
    list_->viewport()->setAutoFillBackground(false);
    contentLayout->addWidget(list_, 1);
    // Shared by keyboard activation and clicks. A day's heading has no transaction, so choosing
    // one does nothing.
    const auto open = [this](const QModelIndex& index) {
        if (const NativeMoneyTransaction* t = model_->transaction(index.row()))
            openDetail(t->id);
    };
    connect(list_, &PaintedListView::activated, this, open);
    connect(list_, &PaintedListView::clicked, this, [open](const QModelIndex& index, QPoint) { open(index); });
    column->addWidget(content_, 1);

    connect(&store_, &ChangeNotifier::changed, this, &NativeMoneyView::refresh);
    refresh();
}

// Redraws everything from the store instead of tracking what changed, so it can follow any change.
// Its steps depend on order: the chart gets its series before its summary is read, and the model
// is rebuilt before its rows are counted.
void NativeMoneyView::refresh()
{
    filling_ = true;
    const auto& data = store_.data();
    access_->setVisible(store_.needsAccess());
    month_->setText(data ? data->period.label : QStringLiteral("Month"));
    month_->setAccessibleName(QStringLiteral("Month, ") + month_->text());
    month_->setEnabled(data.has_value());
    currency_->clear();
    // With a single currency, or none listed, there is nothing to choose and the box stays hidden.
    const bool choices = data && data->currencies && data->currencies->size() > 1;
    currency_->setVisible(choices);
    if (choices) {
        // The default entry carries an empty string instead of a code, and names the snapshot's
        // currency: "usd" reads "Default (USD)".
        currency_->addItem(QStringLiteral("Default (") + data->currency.toUpper() + u')', QString());
        for (const QString& c : *data->currencies)
            currency_->addItem(c.toUpper(), c);
        // A stored currency that isn't in the list falls back to index 0, the default entry.
        currency_->setCurrentIndex(std::max(0, currency_->findData(store_.currency())));
    }
    // Data of another period stays on screen with this note until the requested one is there; the
    // loading view below is for when there is no data at all.
    updating_->setVisible(data && !store_.periodMatches());
    error_->setVisible(store_.error().has_value());
    loading_->setVisible(!data && store_.loading());
    content_->setVisible(data.has_value());

    // The balance tiles are made anew each time, so the old ones have to go first or they would
    // pile up.
    emptyLayout(metrics_);
    if (data) {
        for (const auto& entry : data->balanceSummary()) {
            const qint64 shown = entry.credit ? LinkMoneyStore::creditMagnitude(entry.amount) : entry.amount;
            const QString context = entry.credit ? LinkMoneyStore::creditContext(entry.amount) : QString();
            metrics_->addWidget(new MiniDesignMetric(
                entry.label, NativeFinanceFormat::money(shown, data->currency, false), context, true, content_));
        }
    }
    const bool matches = store_.periodMatches();
    // Spending figures belong to a period, so they are cleared while the loaded period isn't the
    // requested one. The balances above are shown either way.
    if (data && matches) {
        // No value means the total isn't known, which is written as "unavailable" and not as a
        // zero amount.
        const auto out = data->nonTransferOutflows();
        spent_->setText(
            QStringLiteral("Spent in ") + data->period.label + QStringLiteral(": ")
            + (out ? NativeFinanceFormat::money(*out, data->currency, false) : QStringLiteral("unavailable")));
        std::vector<qint64> previous(data->spending.previous_daily.begin(), data->spending.previous_daily.end());
        chart_->setSeries(data->nonTransferDaily(), std::move(previous), data->currency);
    } else {
        spent_->clear();
        chart_->setSeries({}, {}, QString());
    }
    // The period match alone decides here, because these sit inside content_, which is already
    // hidden when there is no data.
    spent_->setVisible(matches);
    chart_->setVisible(matches);
    readOut_->setVisible(matches);
    readOut_->setText(chart_->summary());
    // setText moves the cursor to the end and drops the undo history, so it is called only when
    // the text differs; otherwise typing in the middle of a word would be disturbed by each
    // refresh.
    if (search_->text() != store_.filters().query)
        search_->setText(store_.filters().query);
    model_->rebuild();
    list_->setEnabled(!store_.error());
    // Every listed day adds a heading, so zero rows means that no day is left after filtering. It
    // isn't claimed while another period is still awaited.
    empty_->setVisible(matches && model_->rowCount() == 0);
    filling_ = false;
}

void NativeMoneyView::openMonthPicker()
{
    const auto& data = store_.data();
    if (!data)
        return;
    // Starts on the month asked for, or on the snapshot's own month if none was. The latest month
    // is the snapshot's current month, or again its own when that is absent.
    auto* picker = new NativeMoneyMonthPicker(store_.month().isEmpty() ? data->month() : store_.month(),
                                              data->current_month.value_or(data->month()), this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the choice arrives through accepted. The picker can still be read
    // there, since delete-on-close defers the deletion to the event loop.
    connect(picker, &QDialog::accepted, this, [this, picker] { store_.setMonth(picker->chosen()); });
    picker->open();
}

void NativeMoneyView::openFilters()
{
    auto* sheet = new LinkFilterSheet(store_, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void NativeMoneyView::openDetail(const QString& transactionID)
{
    MiniAppPageStack* stack = MiniAppPageStack::of(this);
    if (!stack)
        return;
    // Takes the stack back to its root first, so transaction pages don't pile up. back() also
    // clears open_, which is why the new id is stored after it.
    back();
    open_ = transactionID;
    auto* page = new LinkTransactionPage(store_, transactionID, links_);
    detail_ = page;
    // Gone however it goes: the back control, Escape, another tab or account.
    connect(page, &QObject::destroyed, this, [this] { open_.reset(); });
    stack->push(page);
}

// Pops the stack only if this view has a page on it, but forgets the open transaction in either
// case.
void NativeMoneyView::back()
{
    MiniAppPageStack* stack = MiniAppPageStack::of(this);
    if (stack && detail_)
        stack->popTo(stack->root());
    open_.reset();
}

QWidget* NativeMoneyView::detailPage() const
{
    return detail_;
}

// ---- a transaction's page ----

LinkTransactionPage::LinkTransactionPage(LinkMoneyStore& store, QString transactionID, NativeMoneyView::Links links,
                                         QWidget* parent)
    : MiniAppScrollPage(MiniDesignPageLayout::reader, nullptr, parent), store_(store), id_(std::move(transactionID)),
      links_(std::move(links)), body_(new QVBoxLayout)
{
    column()->addLayout(body_);
    // The stretch is in the outer column and not in body_, so it survives when render() empties
    // body_, and keeps the content at the top.
    column()->addStretch(1);
    connect(&store_, &ChangeNotifier::changed, this, &LinkTransactionPage::render);
    render();
}

QString LinkTransactionPage::title() const
{
    return QStringLiteral("Transaction");
}

// Looks the transaction up by id on each store change instead of keeping a pointer, so a page left
// open follows new data. When the period or filters no longer yield it, the notice takes the place
// of the details.
void LinkTransactionPage::render()
{
    emptyLayout(body_);
    const NativeMoneyTransaction* t = store_.detail(id_);
    if (!t) {
        body_->addWidget(new MiniDesignNotice(QStringLiteral("Transaction unavailable"),
                                              QStringLiteral("This transaction isn’t in the period on screen."),
                                              QStringLiteral("exclamationmark.triangle"), this));
        return;
    }
    // Read without a check, so it counts on detail() finding a transaction only while data is
    // loaded.
    const NativeMoneySnapshot& data = *store_.data();
    auto* title = moneyText(t->name, MiniDesignText::font(TextStyle::title2, QFont::DemiBold), this);
    body_->addWidget(title);
    body_->addWidget(moneyText(NativeFinanceFormat::money(t->amount, data.currency, false),
                               MiniDesignText::font(TextStyle::largeTitle, QFont::DemiBold), this));
    body_->addWidget(new MiniDesignFact(QStringLiteral("Date"), NativeFinanceFormat::date(t->date), this));
    body_->addWidget(new MiniDesignFact(QStringLiteral("Status"), LinkMoneyStore::transactionStatusLabel(*t), this));
    if (t->category)
        body_->addWidget(
            new MiniDesignFact(QStringLiteral("Category"), NativeFinanceFormat::category(*t->category), this));
    const NativeMoneyAccount* account = store_.account(t->account_id);
    body_->addWidget(new MiniDesignFact(QStringLiteral("Account"),
                                        account ? account->name : QStringLiteral("Linked account"), this));
    // Captured by value in the button's action, which runs long after this call, when the snapshot
    // it was made from may have been replaced.
    const auto handoff = data.handoff(*t);
    auto* ask = new AskQuibbButton(
        links_.assistantName, std::nullopt,
        [this, handoff] {
            if (handoff && links_.onAsk)
                links_.onAsk(*handoff);
        },
        this);
    // Without a handoff there is nothing to pass on, so the button stays visible but can't be
    // pressed.
    ask->setEnabled(handoff.has_value());
    body_->addWidget(ask);
}

} // namespace tessary

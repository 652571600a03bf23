/*
 * Shows wallet cards, a search field, a status filter and a painted activity list for one account.
 * Changes in the store, the user or the filters end in render(), which takes one presentation
 * value and sets the text and visibility of widgets built once in the constructor. Paging runs
 * beside it: rendering, scrolling and layout events lead to checkPaging(), which asks the screen
 * for more rows when the progress indicator is in view. The connection and money sheets refresh
 * the page when they finish, and an account change closes them and clears the filters.
 */
#include "Tessary/features/money/ui/NativeNaturalView.h"

#include "Tessary/features/money/MoneyStyle.h"
#include "Tessary/features/money/NaturalScreen.h"
#include "Tessary/features/money/NaturalSession.h"
#include "Tessary/features/money/ui/NativeNaturalMoneyView.h"
#include "Tessary/features/money/ui/NativeNaturalTransactionView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/miniapp/NativeFinanceSupport.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/features/money/ui/MoneyText.h"

#include <QDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace tessary {

namespace {

// Changes one role in a copy of the label's palette, so the other roles keep their colours.
void paintWith(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QLabel* sectionHeader(const QString& text, QWidget* parent)
{
    auto* label = new MiniDesignLabel(text, MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold),
                                      Palette::secondaryText(), parent);
    label->setAccessibleName(text);
    return label;
}

// Digits of equal width: the system fonts' figures are tabular already.
QFont tabular(QFont font)
{
    return font;
}

} // namespace

// ---- wallet card ----

NativeNaturalWalletRow::NativeNaturalWalletRow(const NativeNaturalWallet& wallet, QWidget* parent) : QWidget(parent)
{
    // The colours are fixed whites because the card paints its own background in paintEvent(). The
    // status, overdraft and total labels are made only when the wallet calls for them, so code
    // that uses them has to allow for their absence.
    const QColor white(Qt::white);
    const QColor soft = KitPainting::faded(white, 0.72);
    auto* column = new QVBoxLayout(this);
    const int pad = MoneyStyle::walletCardPadding;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    name_ = moneyText(wallet.name.value_or(QStringLiteral("Wallet")),
                      MiniDesignText::font(TextStyle::body, QFont::DemiBold), this);
    paintWith(name_, white);
    header->addWidget(name_);
    if (wallet.type == u"vault") {
        auto* vault = moneyText(QStringLiteral("Vault"), MiniDesignText::font(TextStyle::caption), this);
        paintWith(vault, soft);
        header->addWidget(vault);
    }
    header->addStretch(1);
    // Only a status other than "active" is spelled out; an ordinary wallet has no status label.
    if (wallet.status != u"active") {
        status_ = moneyText(NativeFinanceFormat::label(wallet.status), MiniDesignText::font(TextStyle::caption), this);
        paintWith(status_, soft);
        header->addWidget(status_);
    }
    column->addLayout(header);
    const auto& balance = wallet.balance;
    // An overdrawn wallet shows zero as its main amount and the debt on a line of its own. With
    // available at -1250, the amount is formatted from 0 and the overdraft line from 1250.
    const bool overdrawn = balance && balance->available < 0;
    // Without a balance the formatter gets an empty amount, with USD filling the currency
    // argument, and the caption below says that no balance was returned.
    amount_ = new QLabel(
        NativeFinanceFormat::money(balance ? std::optional<qint64>(overdrawn ? 0 : balance->available) : std::nullopt,
                                   balance ? balance->currency : QStringLiteral("USD"), true),
        this);
    amount_->setTextFormat(Qt::PlainText);
    paintWith(amount_, white);
    column->addWidget(amount_);
    caption_ = moneyText(balance ? QStringLiteral("Available · ") + balance->currency.toUpper()
                                 : QStringLiteral("Balance not returned"),
                         MiniDesignText::font(TextStyle::caption), this);
    paintWith(caption_, soft);
    column->addWidget(caption_);
    if (overdrawn) {
        // The lowest qint64 has no positive counterpart, and negating it would overflow. It is
        // shown as the highest value instead, one minor step less than the true figure.
        const qint64 owed = balance->available == std::numeric_limits<qint64>::min()
                                ? std::numeric_limits<qint64>::max()
                                : -balance->available;
        overdraft_ =
            moneyText(QStringLiteral("Overdrawn by ") + NativeFinanceFormat::money(owed, balance->currency, true),
                      MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold), this);
        paintWith(overdraft_, white);
        column->addWidget(overdraft_);
    }
    // The total is worth a row only when it differs from the available amount. The comparison uses
    // the raw figure, not the zero shown for an overdraft: available -500 with total 0 still gets
    // the row.
    if (balance && balance->total != balance->available) {
        column->addSpacing(10);
        auto* divider = new QWidget(this);
        divider->setFixedHeight(1);
        // A plain QWidget child does not fill itself with its palette's Window colour unless this
        // is set, and the divider would not show.
        divider->setAutoFillBackground(true);
        QPalette line = divider->palette();
        line.setColor(QPalette::Window, KitPainting::faded(white, 0.18));
        divider->setPalette(line);
        column->addWidget(divider);
        column->addSpacing(10);
        auto* totalRow = new QHBoxLayout;
        auto* label = moneyText(QStringLiteral("Total balance"), MiniDesignText::font(TextStyle::subheadline), this);
        paintWith(label, soft);
        total_ = new QLabel(NativeFinanceFormat::money(balance->total, balance->currency, true), this);
        total_->setTextFormat(Qt::PlainText);
        total_->setFont(tabular(MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold)));
        paintWith(total_, white);
        totalRow->addWidget(label);
        totalRow->addSpacing(12);
        totalRow->addStretch(1);
        totalRow->addWidget(total_);
        column->addLayout(totalRow);
    }
    // Read from the finished labels, so it has to come after the overdraft line is made. The card
    // is then announced with the same wording it shows.
    setAccessibleName(name_->text() + QStringLiteral(", ") + amount_->text() + QStringLiteral(", ") + caption_->text()
                      + (overdraft_ ? QStringLiteral(", ") + overdraft_->text() : QString()));
    fitAmount();
}

// Tries the large title size first and goes down a point at a time until the amount fits, but not
// below three quarters of the full size. From 28 points it tries 28, 27 and so on to 21. If even
// the last size is too wide, that size is kept.
void NativeNaturalWalletRow::fitAmount()
{
    QFont font = tabular(MiniDesignText::font(TextStyle::largeTitle, QFont::DemiBold));
    // The kit's own family stays last in the list, as the fallback when the two before it are not
    // installed.
    font.setFamilies({QStringLiteral("Nunito"), QStringLiteral("Quicksand"), font.family()});
    const double full = font.pointSizeF();
    // The floor of 40 keeps the room positive while the card is still narrower than its padding,
    // as it can be before the first layout.
    const int room = std::max(40, width() - 2 * MoneyStyle::walletCardPadding);
    for (double points = full; points >= full * 0.75; points -= 1) {
        font.setPointSizeF(points);
        if (QFontMetricsF(font).horizontalAdvance(amount_->text()) <= room)
            break;
    }
    amount_->setFont(font);
}

void NativeNaturalWalletRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The size chosen depends on the width, so each resize starts again from the full size; the
    // amount can grow back as well as shrink.
    fitAmount();
}

void NativeNaturalWalletRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    KitPainting::fill(p, QRectF(rect()), MoneyStyle::walletCardRadius, MoneyStyle::walletCard());
}

// ---- activity row ----

namespace {

QSize transactionRowSize(const QStyleOptionViewItem&, const QModelIndex&)
{
    // The height is the same for each row and does not depend on the text; the painter elides long
    // text to one line instead of wrapping it.
    return QSize(320, MoneyStyle::activityRowHeight);
}

// Paints one activity row: the direction's arrow, the title over the status and day, the signed amount.
void paintTransactionRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    QPainter& p = *painter;
    // Content is inset by 20 at the sides, while the focus fill below works from the full
    // option.rect and so reaches a little beyond the text.
    const QRect r = option.rect.adjusted(20, 4, -20, -4);
    const bool inbound = index.data(NaturalActivityRows::inboundRole).toBool();
    const QColor secondary = Palette::secondaryText().current();
    // Drawn before the glyph and the texts so that it lies under them.
    if (option.state & QStyle::State_HasFocus)
        KitPainting::fill(p, QRectF(option.rect).adjusted(8, 1, -8, -1), 10,
                          KitPainting::faded(Palette::primaryText().current(), 0.06));
    const QRectF glyph(r.left(), r.center().y() - 10, 20, 20);
    SystemSymbol::paint(p, glyph, inbound ? QStringLiteral("arrow.down.left") : QStringLiteral("arrow.up.right"),
                        secondary, 15);
    const QFont amountFont = tabular(MiniDesignText::font(TextStyle::subheadline));
    const QString amount = index.data(NaturalActivityRows::amountRole).toString();
    // The amount is measured first and never elided; the title and subtitle get what is left. The
    // 4 extra pixels make up for the fraction cut off by int().
    const int amountWidth = int(QFontMetricsF(amountFont).horizontalAdvance(amount)) + 4;
    const int textLeft = r.left() + 32;
    // In a row 400 wide starting at 0, r runs from 20 to 379. With an amountWidth of 64 and
    // textLeft at 52, this leaves 379 - 64 - 12 - 52 = 251. The floor of zero covers a row too
    // narrow for both.
    const int textWidth = std::max(0, r.right() - amountWidth - 12 - textLeft);
    const QFont titleFont = MiniDesignText::font(TextStyle::body);
    const QFont captionFont = MiniDesignText::font(TextStyle::caption);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics captionMetrics(captionFont);
    // The two lines and the gap of 4 are centred as one block. With heights 20 and 16 the block is
    // 40, so the title starts 20 above the centre.
    const int block = titleMetrics.height() + 4 + captionMetrics.height();
    const int top = r.center().y() - block / 2;
    p.setFont(titleFont);
    p.setPen(Palette::primaryText().current());
    p.drawText(QRect(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    p.setFont(captionFont);
    p.setPen(secondary);
    p.drawText(
        QRect(textLeft, top + titleMetrics.height() + 4, textWidth, captionMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        captionMetrics.elidedText(index.data(NaturalActivityRows::subtitleRole).toString(), Qt::ElideRight, textWidth));
    p.setFont(amountFont);
    p.setPen(inbound ? MoneyStyle::inbound().current() : Palette::primaryText().current());
    p.drawText(QRect(r.right() - amountWidth, r.top(), amountWidth, r.height()), Qt::AlignRight | Qt::AlignVCenter,
               amount);
}

} // namespace

// ---- the screen ----

NativeNaturalView::NativeNaturalView(NaturalScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen), session_(screen.session()), store_(&screen.store()),
      activity_(new NaturalActivityRows(*store_, this)), showConnection_(this), showMoney_(this)
{
    // The screen, its session and its store are held by reference or pointer, so they must outlive
    // this view.
    auto* outer = flatColumn(this, 0);
    // The stack's bar shows the connection button on this page.
    connection_ = new QToolButton(this);
    connection_->setAutoRaise(true);
    connection_->setText(QStringLiteral("Connection"));
    connection_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSymbolIcon(connection_, QStringLiteral("link"), Palette::label(), 16);
    connection_->setAccessibleName(QStringLiteral("Connection"));
    connect(connection_, &QToolButton::clicked, this, &NativeNaturalView::openConnection);

    auto* main = new QWidget(this);
    // The search box and the scroll area are separate children of this column, so the search field
    // stays in place while the content scrolls.
    outer->addWidget(main, 1);
    auto* mainLayout = flatColumn(main, 0);
    search_ = new QLineEdit(main);
    search_->setPlaceholderText(QStringLiteral("Search activity"));
    search_->setAccessibleName(QStringLiteral("Search activity"));
    search_->setClearButtonEnabled(true);
    auto* searchBox = new QWidget(main);
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(20, 4, 20, 8);
    searchRow->addWidget(search_);
    mainLayout->addWidget(readableWidth(searchBox, MiniDesignPageLayout::list));
    connect(search_, &QLineEdit::textChanged, this, &NativeNaturalView::setQuery);

    scroll_ = new QScrollArea(main);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    mainLayout->addWidget(scroll_, 1);
    // The page's own background shows behind the list, which keeps the reading column of a list page.
    auto* content = new QWidget;
    // Kept apart from the scroll area's widget, which is the readable-width wrapper. checkPaging()
    // needs the layout of this inner column.
    content_ = content;
    scroll_->setWidget(readableWidth(content, MiniDesignPageLayout::list));
    makeSeeThrough(scroll_);
    auto* column = paddedColumn(content, {20, 8, 20, 20}, 12);
    // Shared by the connection, wallet and activity notices: each one reloads the whole page, not
    // just its own section.
    const auto retry = [this] { refresh(); };

    loading_ = new NativeFinanceLoading(QStringLiteral("Natural"), content);
    column->addWidget(loading_);
    connectionNotice_ = new NativeFinanceError(QString(), retry, content);
    column->addWidget(connectionNotice_);

    panel_ = new QWidget(content);
    auto* panelColumn = flatColumn(panel_, 12);
    panelEmpty_ =
        new MiniDesignEmpty(QStringLiteral("wallet.bifold"), QString(),
                            QStringLiteral("Browse wallet balances and payment records. Bring any question to Quibb."),
                            std::nullopt, MoneyStyle::emptyTitleFont(), panel_);
    panelAction_ = new MiniDesignAction(
        QStringLiteral("Manage Natural connection"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
        std::nullopt, [this] { openConnection(); }, panel_);
    panelColumn->addWidget(panelEmpty_);
    panelColumn->addWidget(panelAction_);
    column->addWidget(panel_);

    connected_ = new QWidget(content);
    auto* sections = flatColumn(connected_, 12);
    moveMoney_ = new MiniDesignAction(
        QStringLiteral("Move money"), QStringLiteral("arrow.left.arrow.right"), MiniDesignActionKind::primary, false,
        std::nullopt, std::nullopt, [this] { openMoney(); }, connected_);
    sections->addWidget(moveMoney_);
    sections->addWidget(sectionHeader(QStringLiteral("Wallet balances"), connected_));
    walletNotice_ = new NativeFinanceError(QString(), retry, connected_);
    sections->addWidget(walletNotice_);
    walletCards_ = new QWidget(connected_);
    walletColumn_ = flatColumn(walletCards_, 12);
    sections->addWidget(walletCards_);
    walletsEmpty_ = new MiniDesignEmpty(QStringLiteral("wallet.bifold"), QStringLiteral("No wallets returned"),
                                        QStringLiteral("Review wallet access in Natural."), std::nullopt,
                                        MoneyStyle::emptyTitleFont(), connected_);
    sections->addWidget(walletsEmpty_);
    moreWallets_ =
        new MiniDesignLabel(QStringLiteral("Only returned wallets are shown. More wallets are available in Natural."),
                            MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), connected_);
    sections->addWidget(moreWallets_);
    walletsLoading_ = new MiniDesignLoading(QStringLiteral("Loading balances"), 4, connected_);
    sections->addWidget(walletsLoading_);

    auto* statusRow = new QHBoxLayout;
    auto* statusLabel = moneyText(QStringLiteral("Status"), MiniDesignText::font(TextStyle::body), connected_);
    QStringList statusTitles;
    // The segments follow the order of naturalStatusFilters(). The chosen handler and setFilter()
    // both turn an index into a tag by that order, so the titles must not be sorted or filtered
    // here.
    for (const NaturalStatusFilter& f : naturalStatusFilters())
        statusTitles << f.label;
    picker_ = new KitSegmentedControl(statusTitles, 0, connected_);
    picker_->setAccessibleName(QStringLiteral("Status"));
    connect(picker_, &KitSegmentedControl::chosen, this,
            [this](int index) { setFilter(naturalStatusFilters()[size_t(index)].tag); });
    statusLabel->setBuddy(picker_);
    statusRow->addWidget(statusLabel);
    statusRow->addWidget(picker_, 1);
    sections->addLayout(statusRow);

    sections->addWidget(sectionHeader(QStringLiteral("Activity"), connected_));
    activityNotice_ = new NativeFinanceError(QString(), retry, connected_);
    sections->addWidget(activityNotice_);
    activityEmpty_ = new MiniDesignEmpty(QStringLiteral("list.bullet.rectangle"), QString(),
                                         QStringLiteral("Search covers loaded activity."), std::nullopt,
                                         MoneyStyle::emptyTitleFont(), connected_);
    sections->addWidget(activityEmpty_);
    // The rows scroll with the page: the list is as tall as its rows and paints only those in view.
    list_ = new PaintedListView(connected_);
    list_->setAccessibleName(QStringLiteral("Activity"));
    // The list never scrolls by itself: fitList() gives it the full height of its rows, and the
    // page around it does the scrolling.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setModel(activity_);
    list_->setItemDelegate(new KitRowPainter(transactionRowSize, paintTransactionRow, list_));
    list_->viewport()->setAutoFillBackground(false);
    sections->addWidget(list_);
    connect(list_, &PaintedListView::clicked, this,
            [this](const QModelIndex& index, QPoint) { openTransaction(index.row()); });
    connect(list_, &PaintedListView::activated, this,
            [this](const QModelIndex& index) { openTransaction(index.row()); });
    // The list's height is fixed by hand, so each change in the number of rows has to pass through
    // fitList(). These two signals share a signature and fit one loop; modelReset has another and
    // is connected below.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(activity_, signal, this, &NativeNaturalView::fitList);
    connect(activity_, &QAbstractItemModel::modelReset, this, &NativeNaturalView::fitList);

    pageRetry_ = new QWidget(connected_);
    auto* retryRow = new QHBoxLayout(pageRetry_);
    retryRow->setContentsMargins(0, 0, 0, 0);
    auto* retryText =
        new MiniDesignLabel(QStringLiteral("Could not load more activity."), MiniDesignText::font(TextStyle::caption),
                            Palette::secondaryText(), pageRetry_);
    pageRetryButton_ = new QPushButton(QStringLiteral("Try again"), pageRetry_);
    // Goes straight to the screen, past the row count check in checkPaging(). After a failed page
    // the count has not changed, and that check would turn the retry away.
    connect(pageRetryButton_, &QPushButton::clicked, this, [this] { screen_.more(); });
    retryRow->addWidget(retryText, 1);
    retryRow->addWidget(pageRetryButton_);
    sections->addWidget(pageRetry_);
    pageProgress_ = new QWidget(connected_);
    auto* progressRow = new QHBoxLayout(pageProgress_);
    progressRow->addStretch(1);
    auto* spinner = new ProgressSpinner(20, Palette::secondaryText(), pageProgress_);
    progressRow->addWidget(spinner);
    progressRow->addStretch(1);
    pageProgress_->setAccessibleName(QStringLiteral("Loading more activity"));
    spinner->setAccessibleName(QStringLiteral("Loading more activity"));
    sections->addWidget(pageProgress_);
    sections->addWidget(new MiniAppFootnote(QStringLiteral("Search covers loaded activity."), connected_));
    column->addWidget(connected_);
    column->addStretch(1);

    connect(store_, &ChangeNotifier::changed, this, &NativeNaturalView::render);
    // A reset starts a new list, which may happen to be as long as the old one. Without forgetting
    // the count, 50 new rows after 50 old ones would look as if their next page had already been
    // asked for.
    connect(store_, &NativeNaturalStore::rowsChanged, this, [this](const std::vector<RowChange>& changes) {
        for (const RowChange& change : changes)
            if (change.kind == RowChange::Kind::reset)
                pagedAt_ = -1;
    });
    connect(&screen_, &NaturalScreen::accountChanged, this, &NativeNaturalView::sessionChanged);
    connect(&session_, &NaturalSession::userChanged, this, &NativeNaturalView::render);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &NativeNaturalView::checkPaging);
    // The indicator comes into view as the page scrolls, grows or is laid out again.
    content->installEventFilter(this);
    pageProgress_->installEventFilter(this);
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, this, [this] { refresh(); });
    // Comes last because render() uses nearly all the widgets made above.
    render();
}

NativeNaturalView::~NativeNaturalView()
{
    // deleteLater() leaves the deletion to the event loop, so a sheet that is still handling an
    // event can return from it first.
    if (moneySheet_)
        moneySheet_->deleteLater();
    if (connectionSheet_)
        connectionSheet_->deleteLater();
}

NativeNaturalScreenPresentation NativeNaturalView::presentation() const
{
    // Emptiness is taken from activity_, which holds the search and filter, and not from the
    // store. The setters therefore call setSearch() before render(); the other way round, the
    // empty state would describe the previous search.
    return NativeNaturalScreenPresentation::of(*store_, activity_->rowCount() == 0, query_, filter_, session_.token(),
                                               session_.userID().has_value());
}

QString NativeNaturalView::title() const
{
    return QStringLiteral("Natural");
}

void NativeNaturalView::setQuery(const QString& query)
{
    // Also ends the loop with the search field: setText() emits textChanged, which calls back
    // here. As query_ is assigned before that, the inner call finds nothing to do.
    if (query == query_)
        return;
    query_ = query;
    if (search_->text() != query)
        search_->setText(query);
    activity_->setSearch(query_, filter_);
    render();
}

void NativeNaturalView::setFilter(const QString& filter)
{
    if (filter == filter_)
        return;
    filter_ = filter;
    const auto& filters = naturalStatusFilters();
    // The picker is moved only if it is not already there, as it may be when the choice came from
    // the picker itself. A tag that is not in the list leaves the picker alone but is still passed
    // to the activity model.
    for (size_t i = 0; i < filters.size(); ++i)
        if (filters[i].tag == filter && picker_->selected() != int(i))
            picker_->setSelected(int(i));
    activity_->setSearch(query_, filter_);
    render();
}

void NativeNaturalView::sessionChanged()
{
    if (moneySheet_)
        moneySheet_->close();
    showMoney_.set(false);
    // The filters return to their starting values so that the next account's activity is not
    // narrowed by a search typed for the previous one.
    setQuery(QString());
    setFilter(QStringLiteral("all"));
    showConnection_.set(false);
    if (connectionSheet_)
        connectionSheet_->close();
}

void NativeNaturalView::openConnection()
{
    // The order matters: showConnection_ is set last, so a call turned away by the first two tests
    // does not leave the flag on with no sheet to clear it.
    if (!session_.services().manageConnection || connectionSheet_ || !showConnection_.set(true))
        return;
    QDialog* sheet = session_.services().manageConnection(this);
    if (!sheet) {
        // The service may return no sheet. The flag has to be released here, since there will be
        // no finished signal to do it.
        showConnection_.set(false);
        return;
    }
    connectionSheet_ = sheet;
    // The connection may have been changed in the sheet, so the page reloads however the dialog
    // ended.
    connect(sheet, &QDialog::finished, this, [this] {
        showConnection_.set(false);
        refresh();
    });
}

void NativeNaturalView::openMoney()
{
    // The button's enabled state, set by render(), serves as the condition here too, so the sheet
    // does not open at a time when the presentation rules out moving money. As above, the flag is
    // set last.
    if (!moveMoney_->isEnabled() || moneySheet_ || !showMoney_.set(true))
        return;
    const auto& wallets = store_->wallets();
    // Each opening gets a new movement and the wallets known at that moment, or an empty list if
    // none have been loaded.
    auto* sheet = new NativeNaturalMoneyView(wallets ? wallets->wallets : std::vector<NativeNaturalWallet>{},
                                             session_.newMovement(), session_, this);
    // A sheet serves for one opening only and destroys itself when closed.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    moneySheet_ = sheet;
    connect(sheet, &QDialog::finished, this, [this] {
        showMoney_.set(false);
        refresh();
    });
    // open() returns at once instead of waiting for the dialog, which is why the work after
    // closing sits in the finished handler connected above.
    sheet->open();
}

void NativeNaturalView::openTransaction(int row)
{
    // The row and the stack are checked before the page is made: it is created without a parent,
    // and with no stack to push it to nothing would own it.
    MiniAppPageStack* stack = MiniAppPageStack::of(this);
    if (row < 0 || row >= activity_->rowCount() || !stack)
        return;
    // The page's callback may run after this view is gone. The QPointer is then null and the call
    // does nothing.
    QPointer<NativeNaturalView> self(this);
    // The token at the moment of opening becomes the page's owner token, which it later compares
    // with the session's.
    auto* page = new NativeNaturalTransactionView(activity_->transaction(row), session_.token(), session_, [self] {
        if (self)
            self->back();
    });
    stack->push(page, QStringLiteral("Transaction"));
}

void NativeNaturalView::back()
{
    // Names this view as the target instead of popping one page, so the result does not hang on
    // what is on top.
    if (MiniAppPageStack* stack = MiniAppPageStack::of(this))
        stack->popTo(this);
}

QWidget* NativeNaturalView::barItem()
{
    return connection_;
}

void NativeNaturalView::fitList()
{
    // Without rows the list is hidden as well as shortened, since a visible widget of no height
    // would still take the layout's spacing.
    list_->setFixedHeight(list_->contentHeight());
    list_->setVisible(activity_->rowCount() > 0);
}

void NativeNaturalView::renderWallets()
{
    const auto& wallets = store_->wallets();
    // render() runs at each change of the search text, and this test keeps it from rebuilding the
    // cards each time. The new value is stored before the null test, so wallets that go away also
    // clear their cards.
    if (wallets == shownWallets_)
        return;
    shownWallets_ = wallets;
    emptyLayout(walletColumn_);
    if (!wallets)
        return;
    for (const NativeNaturalWallet& wallet : wallets->wallets)
        walletColumn_->addWidget(new NativeNaturalWalletRow(wallet, walletCards_));
}

void NativeNaturalView::render()
{
    using P = NativeNaturalScreenPresentation;
    // One snapshot drives the whole pass, so the sections cannot disagree about the state they
    // show.
    const P p = presentation();
    loading_->setVisible(p.loadingRow);
    connectionNotice_->setVisible(p.connectionNotice.has_value());
    // An absent message is written as an empty string, so a hidden notice does not keep its old
    // text. The other notices and the empty title do the same.
    connectionNotice_->setMessage(p.connectionNotice.value_or(QString()));
    panel_->setVisible(p.body == P::Body::notConnected);
    panelEmpty_->titleView()->setText(p.panelTitle);
    panelAction_->setVisible(p.panelAction);
    connected_->setVisible(p.body == P::Body::connected);
    moveMoney_->setEnabled(p.moveMoneyEnabled);
    walletNotice_->setVisible(p.walletNotice.has_value());
    walletNotice_->setMessage(p.walletNotice.value_or(QString()));
    renderWallets();
    walletCards_->setVisible(p.wallets == P::Wallets::cards);
    walletsEmpty_->setVisible(p.wallets == P::Wallets::empty);
    // The hint about more wallets is held back while balances load or the section shows nothing,
    // even if p.moreWallets is set.
    moreWallets_->setVisible(p.wallets != P::Wallets::nothing && p.wallets != P::Wallets::loading && p.moreWallets);
    walletsLoading_->setVisible(p.wallets == P::Wallets::loading);
    activityNotice_->setVisible(p.activityNotice.has_value());
    activityNotice_->setMessage(p.activityNotice.value_or(QString()));
    activityEmpty_->setVisible(p.emptyTitle.has_value());
    activityEmpty_->titleView()->setText(p.emptyTitle.value_or(QString()));
    pageRetry_->setVisible(p.footer == P::Footer::retry);
    pageRetryButton_->setEnabled(p.pageRetryEnabled);
    pageProgress_->setVisible(p.footer == P::Footer::progress);
    fitList();
    // An outcome is reported only when it differs from the last one sent. It is stored before the
    // report, so a render() set off by the report would not send it twice.
    if (p.outcome != outcomeSent_) {
        outcomeSent_ = p.outcome;
        report_.report(this, p.outcome);
    }
    // Each page that grows the list counts as a new indicator: asked again at once if still in view.
    QMetaObject::invokeMethod(this, &NativeNaturalView::checkPaging, Qt::QueuedConnection);
}

bool NativeNaturalView::eventFilter(QObject* watched, QEvent* event)
{
    // These events can arrive in the middle of a layout pass, so the check is queued until that is
    // over. Several may pile up; the guards in checkPaging() make the extra ones do nothing. The
    // event itself is passed on, not consumed.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show)
        QMetaObject::invokeMethod(this, &NativeNaturalView::checkPaging, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void NativeNaturalView::checkPaging()
{
    // isVisible() is also false when a parent is hidden, so nothing is fetched while this page is
    // out of sight.
    if (!pageProgress_->isVisible() || store_->loading() || store_->paging())
        return;
    const qsizetype rows = qsizetype(store_->transactions().size());
    // One request for each row count: after asking at 50 rows, further scrolling at 50 does
    // nothing, and growth to 100 allows the next request. The -1 set by a reset equals no row
    // count, so even an empty list can ask.
    if (rows == pagedAt_)
        return;
    // Where the indicator stands once the page is laid out: while the page is still shorter than its
    // content wants, it is about to grow (and be looked at again), and the indicator is not where it shows.
    QWidget* page = content_;
    if (QLayout* layout = page->layout()) {
        // Carries out any pending layout now, so that the sizes and positions read below are
        // current.
        layout->activate();
        const int wanted =
            layout->hasHeightForWidth() ? layout->totalHeightForWidth(page->width()) : layout->sizeHint().height();
        if (wanted > page->height())
            return;
    }
    // Both rectangles are in viewport coordinates. In a viewport 600 high, an indicator 40 high at
    // y 580 is partly in view and counts; at y 640 it does not.
    const QRect shown = scroll_->viewport()->rect();
    const QPoint at = pageProgress_->mapTo(scroll_->viewport(), QPoint(0, 0));
    if (!shown.intersects(QRect(at, pageProgress_->size())))
        return;
    // Noted before the call, because more() may change the store and lead back here before it
    // returns.
    pagedAt_ = rows;
    screen_.more();
}

} // namespace tessary

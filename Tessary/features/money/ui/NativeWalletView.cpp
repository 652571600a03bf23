/*
 * Builds the Link page, which has the tabs wallet, purchases and accounts, and the pages it opens
 * for one purchase or one payment method. Data comes from stores owned by the screen; a change in
 * the wallet store or in the read states runs render(), which sets what is visible and refills the
 * lists. A tab, search or filter choice is kept in a member first and then drawn from there. A
 * change of account goes through startOver(), which drops all of these choices. Item pages lie on
 * the page stack above the tabs, one at a time.
 */
#include "Tessary/features/money/ui/NativeWalletView.h"

#include "Tessary/features/money/MoneyStyle.h"
#include "Tessary/features/money/ui/NativeMoneyView.h"
#include "Tessary/features/money/ui/NativeLinkBalanceView.h"
#include "Tessary/features/money/ui/MoneyText.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignFact.h"
#include "Tessary/ui/kit/MiniDesignFinancialRow.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignSection.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/NativeFinanceSupport.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"
#include "TessaryCore/money/NativeWalletModels.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace tessary {

namespace {

// The order is shared by three places: these keys, the labels of the segmented control and the
// pages added to the stack. An index from one is used in the others, so "accounts" at 2 must be
// the third label and the third page. A new tab has to go into the same position in all of them.
const QStringList tabKeys{QStringLiteral("wallet"), QStringLiteral("purchases"), QStringLiteral("accounts")};

// A page that scrolls over the screen's own background, in the reading column of its kind.
QScrollArea* scrolling(QWidget* page, QWidget* parent, MiniDesignPageLayout layout = MiniDesignPageLayout::list)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(readableWidth(page, layout));
    makeSeeThrough(scroll);
    return scroll;
}

// A money row that opens a page: the kit's row inside a flat button, read as one button.
QPushButton* rowLink(const QString& title, const std::optional<QString>& subtitle, const QString& symbol,
                     const std::optional<QString>& mark, const std::optional<QString>& value, QWidget* parent)
{
    auto* link = new QPushButton(parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setAccessibleName(title);
    link->setAccessibleDescription(subtitle.value_or(QString()) + (value ? QStringLiteral(", ") + *value : QString()));
    auto* layout = new QVBoxLayout(link);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row =
        new MiniDesignFinancialRow(title, subtitle, symbol, mark, value, std::nullopt, DynamicTypeSize::large, link);
    // Without this the row on top would take the mouse events, and the button around it would not
    // get its clicks.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(row);
    // A push button works out its size from its own text and icon and not from a layout inside it.
    // The row's height has to be set by hand, or the row would be squeezed.
    link->setMinimumHeight(row->sizeHint().height());
    return link;
}

// An empty result means there is nothing to add for this status; the purchase page then leaves the
// label out.
QString purchaseNote(const QString& status)
{
    if (status == u"approved")
        return QStringLiteral("Ready for Quibb to pay. This approval doesn’t confirm an order.");
    if (status == u"succeeded")
        return QStringLiteral("Payment completed. Check the merchant for order details.");
    return QString();
}

// A missing amount is kept apart from zero: 0 is formatted as money, while no value reads "Not
// returned".
QString moneyOrNot(std::optional<qint64> amount, const QString& currency)
{
    return amount ? NativeFinanceFormat::money(*amount, currency, false) : QStringLiteral("Not returned");
}

} // namespace

// The three stores are pointers into the screen, so the screen must outlive this page. The call to
// startOver() at the end does the first render, which needs all the widgets to exist.
NativeWalletView::NativeWalletView(LinkScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen), services_(screen.services()), store_(&screen.store()),
      money_(&screen.money()), balance_(&screen.balance())
{
    setAccessibleName(QStringLiteral("Link"));
    auto* outer = flatColumn(this, 8);
    // The title, tabs, status line and access card keep the reading column the pages keep.
    auto* head = new QWidget(this);
    auto* headColumn = flatColumn(head, 8);
    // The stack's bar names the page and carries its options.
    auto* options = new QToolButton(this);
    options->setAutoRaise(true);
    setSymbolIcon(options, QStringLiteral("ellipsis"), Palette::primaryText(), 18);
    options->setAccessibleName(QStringLiteral("Link options"));
    options->setToolTip(QStringLiteral("Link options"));
    options->setPopupMode(QToolButton::InstantPopup);
    options->setMinimumSize(44, 44);
    auto* menu = new QMenu(options);
    setSymbolIcon(
        menu->addAction(QStringLiteral("Connection settings"), this, &NativeWalletView::openConnectionSettings), menu,
        QStringLiteral("link"), Palette::primaryText(), 16);
    // Queued, so that the refresh starts from the event loop after the menu's action has been
    // handled, not in the middle of it.
    setSymbolIcon(
        menu->addAction(QStringLiteral("Refresh"), this,
                        [this] { QMetaObject::invokeMethod(this, &NativeWalletView::retry, Qt::QueuedConnection); }),
        menu, QStringLiteral("arrow.clockwise"), Palette::primaryText(), 16);
    options->setMenu(menu);
    options_ = options;
    tabs_ = new KitSegmentedControl({QStringLiteral("Wallet"), QStringLiteral("Purchases"), QStringLiteral("Accounts")},
                                    0, this);
    tabs_->setAccessibleName(QStringLiteral("Link view"));
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(20, 8, 20, 0);
    tabRow->addWidget(tabs_);
    headColumn->addLayout(tabRow);
    connect(tabs_, &KitSegmentedControl::chosen, this, [this](int i) { setTab(tabKeys[i]); });

    statusRow_ = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(statusRow_);
    statusLayout->setContentsMargins(20, 0, 20, 0);
    status_ = moneyText(QString(), MiniDesignText::font(TextStyle::subheadline), statusRow_, true);
    statusRetry_ = new QPushButton(QStringLiteral("Try again"), statusRow_);
    statusRetry_->setMinimumHeight(44);
    statusLayout->addWidget(status_, 1);
    statusLayout->addWidget(statusRetry_);
    connect(statusRetry_, &QPushButton::clicked, this, &NativeWalletView::retry);
    headColumn->addWidget(statusRow_);

    // The access card: rebuilt as the connection's status changes.
    access_ = new QWidget(this);
    accessCard_ = new QVBoxLayout(access_);
    accessCard_->setContentsMargins(20, 0, 20, 0);
    headColumn->addWidget(access_);
    outer->addWidget(readableWidth(head, MiniDesignPageLayout::list));

    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_, 1);

    walletPage_ = new QWidget;
    auto* walletColumn = paddedColumn(walletPage_, {20, 8, 20, 20}, 16);
    // The client and the haptics are dereferenced here without a check, so the services must
    // supply both before the page is built.
    balanceView_ =
        new NativeLinkBalanceView(*balance_, *services_.client, services_.token, *services_.haptics, walletPage_);
    walletColumn->addWidget(balanceView_);
    auto* methodsBox = new QWidget(walletPage_);
    // Just the rows live in this layout. fillWallet() empties and refills it on each render, while
    // the section and its heading stay.
    methods_ = new QVBoxLayout(methodsBox);
    methods_->setContentsMargins(0, 0, 0, 0);
    methodsSection_ = new MiniDesignSection(QStringLiteral("Payment methods"), methodsBox, walletPage_);
    walletColumn->addWidget(methodsSection_);
    walletColumn->addWidget(new MiniDesignAction(
        QStringLiteral("Manage in Link"), QStringLiteral("arrow.up.right"), MiniDesignActionKind::secondary, false,
        std::nullopt, std::nullopt,
        [this] {
            if (services_.open)
                services_.open(linkWebPage(QStringLiteral("/wallet")));
        },
        walletPage_));
    walletColumn->addStretch(1);
    pages_->addWidget(scrolling(walletPage_, pages_));

    purchasesPage_ = new QWidget;
    auto* purchasesColumn = paddedColumn(purchasesPage_, {20, 8, 20, 20}, 28);
    auto* attentionBox = new QWidget(purchasesPage_);
    attention_ = flatColumn(attentionBox, 12);
    attentionSection_ = new MiniDesignSection(QStringLiteral("Needs your attention"), attentionBox, purchasesPage_);
    purchasesColumn->addWidget(attentionSection_);
    auto* purchasesBox = new QWidget(purchasesPage_);
    auto* purchasesLayout = new QVBoxLayout(purchasesBox);
    purchasesLayout->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(purchasesBox);
    search_->setPlaceholderText(QStringLiteral("Search purchases"));
    search_->setAccessibleName(QStringLiteral("Search purchases"));
    search_->setClearButtonEnabled(true);
    search_->setMinimumHeight(44);
    // Typing refills the purchase lists alone, from what the store has already loaded; it starts
    // no read and leaves the other tabs untouched.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        query_ = text;
        fillPurchases();
    });
    purchasesLayout->addWidget(search_);
    attentionToggle_ = new QCheckBox(QStringLiteral("Needs your attention"), purchasesBox);
    attentionToggle_->setMinimumHeight(44);
    connect(attentionToggle_, &QCheckBox::toggled, this, [this](bool on) {
        attentionOnly_ = on;
        fillPurchases();
    });
    purchasesLayout->addWidget(attentionToggle_);
    // The rows have a layout of their own inside the box. Emptying it leaves the search field and
    // the checkbox in place, so the field keeps its focus and cursor while each typed letter
    // rebuilds the list.
    purchases_ = new QVBoxLayout;
    purchasesLayout->addLayout(purchases_);
    purchasesSection_ = new MiniDesignSection(QStringLiteral("Quibb purchases"), purchasesBox, purchasesPage_);
    purchasesColumn->addWidget(purchasesSection_);
    purchasesColumn->addStretch(1);
    pages_->addWidget(scrolling(purchasesPage_, pages_));

    // The money view gets a wrapper in place of the raw callback, so that the connection page
    // opens over this page and a missing callback is skipped at the time of the click.
    moneyView_ = new NativeMoneyView(*money_,
                                     {services_.onAsk,
                                      [this] {
                                          if (services_.showConnection)
                                              services_.showConnection(this);
                                      },
                                      services_.assistantName},
                                     pages_);
    pages_->addWidget(moneyView_);

    // The wallet store's data and the screen's read states change separately, and the status line
    // needs both, so either one renders. An account change takes the longer way through
    // startOver().
    connect(store_, &ChangeNotifier::changed, this, &NativeWalletView::render);
    connect(&screen_, &LinkScreen::readStatesChanged, this, &NativeWalletView::render);
    connect(&screen_, &LinkScreen::accountChanged, this, &NativeWalletView::startOver);
    startOver();
}

NativeWalletView::~NativeWalletView() = default;

QString NativeWalletView::title() const
{
    return QStringLiteral("Link");
}

QWidget* NativeWalletView::barItem()
{
    return options_;
}

NativeWalletShell NativeWalletView::shell() const
{
    return screen_.shell();
}

// An unknown key or the current tab changes nothing. The item page is closed first, as it belongs
// to the tab being left, and the new key is stored before render(), which reads it. Setting the
// control as well keeps it in step when the change comes from code and not from a click.
void NativeWalletView::setTab(const QString& tab)
{
    if (!tabKeys.contains(tab) || tab == tab_)
        return;
    back();
    tab_ = tab;
    screen_.setTab(tab);
    tabs_->setSelected(int(tabKeys.indexOf(tab)));
    runKeyed();
    render();
}

// Passes the news to the screen and clears nothing here; the reset is tied to the screen's
// accountChanged signal.
void NativeWalletView::tokenChanged()
{
    screen_.accountMoved();
}

void NativeWalletView::startOver()
{
    // Another account's screen opens on its wallet, with no page, search or filter of the last one.
    back();
    // Clearing the field and the checkbox also resets the stored query and filter through their
    // change signals. The tab is set directly below because setTab() returns early for the current
    // tab, which would skip the render for someone already on the wallet.
    search_->clear();
    attentionToggle_->setChecked(false);
    tab_ = tabKeys.front();
    screen_.setTab(tab_);
    tabs_->setSelected(0);
    render();
}

// Only the step from another phase to active counts as a return; being told active twice in a row
// starts no second refresh. The balance store is told of every phase, whichever it is.
void NativeWalletView::setScenePhase(ScenePhase phase)
{
    const bool returning = phase == ScenePhase::active && phase_ != ScenePhase::active;
    phase_ = phase;
    balance_->setScenePhase(phase);
    // Back from Link's web page: what was approved or set up there shows without a click.
    if (returning)
        retry();
}

// Does nothing while an update is running, so returns and clicks don't pile up reads. An open
// purchase page has its own read, which refreshing this page doesn't cover, so it is refreshed
// separately.
void NativeWalletView::retry()
{
    if (shell().isUpdating())
        return;
    refresh();
    if (purchasePage_)
        purchasePage_->refresh();
}

void NativeWalletView::render()
{
    const NativeWalletShell s = shell();
    report_.report(this, s.outcome());
    const QString line = s.statusText();
    status_->setText(line);
    // The button shows only when some part has failed and nothing is being updated, since retry()
    // would ignore the click during an update.
    statusRetry_->setVisible(!s.isUpdating() && !s.failedParts().isEmpty());
    statusRow_->setVisible(!line.isEmpty());
    const auto& connection = store_->connection();
    const bool connected = connection && connection->connected();
    // The card needs a connection that is known and not connected. While no connection has been
    // stored there is no card, so the first load doesn't offer to connect something that may be
    // connected already. The accounts tab never shows it.
    fillAccess(connection && !connected && tab_ != u"accounts" ? connection->status : std::optional<QString>());
    methodsSection_->setVisible(connected);
    // Must be set before fillPurchases() runs below, because that reads this section's visibility
    // to decide whether to show the attention section.
    purchasesSection_->setVisible(connected);
    const std::optional<QString> generation =
        connection && connection->connected() ? connection->generation : std::nullopt;
    // Keeps two cases apart: a connection without a generation is passed on as an empty string,
    // and no working connection as no value. Passing the optional straight through would make the
    // first look like the second.
    balance_->setGeneration(connection && connection->connected() ? std::optional(generation.value_or(QString()))
                                                                  : std::nullopt);
    // The balance store is active only while its tab is chosen and Link is connected. The money
    // store below depends on its tab alone, so the accounts work without a Link connection.
    balance_->setActive(tab_ == u"wallet" && connection && connection->connected());
    money_->setActive(tab_ == u"accounts");
    pages_->setCurrentIndex(int(tabKeys.indexOf(tab_)));
    fillWallet();
    fillPurchases();
}

// Visibility is set on every call, but the card is rebuilt only when the status differs from the
// last one. Renders come often, and a rebuild each time would replace the button while someone is
// using it. No status empties the card and is remembered too, so the next status builds it again.
void NativeWalletView::fillAccess(const std::optional<QString>& status)
{
    access_->setVisible(status.has_value());
    if (status == accessStatus_)
        return;
    accessStatus_ = status;
    emptyLayout(accessCard_);
    if (!status)
        return;
    auto* card = new QWidget(access_);
    auto* column = flatColumn(card, 12);
    column->addWidget(new MiniDesignNotice(
        needsReconnect(*status) ? QStringLiteral("Reconnect Link") : QStringLiteral("Shop with Link"),
        QStringLiteral("Connect payment access to see Quibb’s purchases and your saved payment methods."),
        QStringLiteral("creditcard"), card));
    // An unavailable connection gets the notice without a button.
    if (!isUnavailable(*status))
        column->addWidget(new MiniDesignAction(
            QStringLiteral("Manage payment access"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
            std::nullopt, [this] { openConnectionSettings(); }, card));
    accessCard_->addWidget(new MiniDesignSection(QString(), card, access_));
}

// A missing presented check doesn't stop the page from opening; only a check that answers false
// does.
void NativeWalletView::openConnectionSettings()
{
    if (services_.presented && !services_.presented())
        return;
    if (services_.showConnection)
        services_.showConnection(this);
}

// A purchase without an activity address of its own opens Link's start page instead.
void NativeWalletView::openPurchaseActivity(const NativeWalletPurchase& purchase)
{
    if (services_.open)
        services_.open(purchase.activityURL().value_or(linkWebOrigin()));
}

void NativeWalletView::fillWallet()
{
    emptyLayout(methods_);
    // These pointers lead into the store's own list and are good for this call only. The rows
    // below therefore capture the id by value.
    std::vector<const NativeWalletMethod*> visible;
    for (const NativeWalletMethod& m : store_->methods())
        if (m.type != u"BALANCE")
            visible.push_back(&m);
    if (visible.empty()) {
        // An empty list is stated as a fact only after a load has finished without an error.
        // During the first load, or after a failure, the section stays blank.
        if (!store_->methodsLoading() && !store_->methodError() && store_->methodsLoaded())
            methods_->addWidget(new MiniDesignEmpty(
                QStringLiteral("creditcard"), QStringLiteral("No saved cards or bank accounts"),
                QStringLiteral("Add one in Link."), std::nullopt, MoneyStyle::emptyTitleFont(), walletPage_));
        return;
    }
    for (const NativeWalletMethod* m : visible) {
        auto* row = rowLink(
            m->display_name, m->subtitle(),
            m->type == u"bank_account" ? QStringLiteral("building.columns") : QStringLiteral("creditcard"), m->network,
            m->is_default.value_or(false) ? std::optional(QStringLiteral("Default")) : std::nullopt, walletPage_);
        connect(row, &QPushButton::clicked, this, [this, id = m->id] { openMethod(id); });
        methods_->addWidget(row);
    }
}

// A purchase must pass both the attention filter and the search. The search joins merchant,
// context and item names with spaces and ignores case, so "acme desk" finds a purchase from Acme
// with the context "desk lamp". The pointers returned lead into the store's list and must not be
// kept past a change of it.
std::vector<const NativeWalletPurchase*> NativeWalletView::visiblePurchases() const
{
    std::vector<const NativeWalletPurchase*> visible;
    for (const NativeWalletPurchase& p : store_->purchases()) {
        if (attentionOnly_ && !p.needsAttention())
            continue;
        if (!query_.isEmpty()) {
            QStringList haystack{p.merchant_name, p.context.value_or(QString())};
            for (const auto& line : p.line_items)
                haystack << line.name;
            if (!haystack.join(u' ').contains(query_, Qt::CaseInsensitive))
                continue;
        }
        visible.push_back(&p);
    }
    return visible;
}

// Splits the visible purchases in two, so that none is listed twice: with five visible and two
// needing attention there are two cards above and three plain rows below. The old widgets of both
// lists are removed first.
void NativeWalletView::fillPurchases()
{
    emptyLayout(attention_);
    emptyLayout(purchases_);
    const auto visible = visiblePurchases();
    const auto row = [this](const NativeWalletPurchase& p, QWidget* parent) {
        auto* link =
            rowLink(p.title(), p.merchant_name + QStringLiteral(" · ") + p.statusLabel(), QStringLiteral("bag"),
                    std::nullopt, NativeFinanceFormat::money(p.amount, p.currency, false), parent);
        connect(link, &QPushButton::clicked, this, [this, id = p.id] { openPurchase(id); });
        return link;
    };
    bool anyAttention = false;
    for (const NativeWalletPurchase* p : visible) {
        if (!p->needsAttention())
            continue;
        anyAttention = true;
        auto* card = new KitPanel(Palette::kitCanvas(), 16, false, attention_->parentWidget());
        auto* column = paddedColumn(card, {16, 16, 16, 16}, 12);
        column->addWidget(row(*p, card));
        // With an approval address the button opens that address, otherwise the purchase's
        // activity page. The address and the purchase are captured as copies, since the store's
        // list may have changed by the time of the click.
        const auto approval = p->approvalURL();
        auto* action = new MiniDesignAction(
            approval ? QStringLiteral("Review in Link") : QStringLiteral("Open Link"), QStringLiteral("arrow.up.right"),
            MiniDesignActionKind::primary, false, std::nullopt, std::nullopt,
            [this, approval, purchase = *p] {
                if (!approval)
                    openPurchaseActivity(purchase);
                else if (services_.open)
                    services_.open(*approval);
            },
            card);
        // Several cards can carry the same button text, so the accessible name adds the purchase's
        // title to tell them apart.
        action->setAccessibleName(action->text() + QStringLiteral(", ") + p->title());
        column->addWidget(action);
        attention_->addWidget(card);
    }
    // Asks whether the section would show if its page did. A plain isVisible() would be false
    // while another tab is in front, and the attention section would then be missing when this tab
    // is opened.
    attentionSection_->setVisible(anyAttention && purchasesSection_->isVisibleTo(purchasesPage_));
    for (const NativeWalletPurchase* p : visible) {
        if (p->needsAttention())
            continue;
        purchases_->addWidget(row(*p, purchasesPage_));
    }
    // Tested on all visible purchases, not on the plain rows: if every match needs attention, the
    // lower list is empty but no message claims that nothing was found. The wording depends on
    // whether a search or filter is narrowing the list.
    if (visible.empty() && !store_->loading() && !store_->purchaseError() && store_->purchasesLoaded())
        purchases_->addWidget(new MiniDesignEmpty(QStringLiteral("bag"),
                                                  query_.isEmpty() && !attentionOnly_
                                                      ? QStringLiteral("No purchases yet")
                                                      : QStringLiteral("No matching purchases"),
                                                  QStringLiteral("Only purchases requested through Quibb appear here."),
                                                  std::nullopt, MoneyStyle::emptyTitleFont(), purchasesPage_));
}

// The store is told which purchase is wanted before the page is made, because the page's
// constructor renders from the store straight away.
void NativeWalletView::openPurchase(const QString& id)
{
    store_->openPurchase(id);
    auto* page = new LinkPurchasePage(*store_, screen_.purchaseRead(id), services_.open);
    purchasePage_ = page;
    pushItem(page);
}

// Looks the method up again by its id at the time of the click. If it has left the list since the
// row was built, nothing opens.
void NativeWalletView::openMethod(const QString& id)
{
    for (const NativeWalletMethod& m : store_->methods())
        if (m.id == id) {
            pushItem(new LinkMethodPage(m));
            return;
        }
}

// Takes over the page it is given. Without a page stack there is nowhere to show it, so it is
// deleted here and callers must not use it afterwards.
void NativeWalletView::pushItem(MiniAppPage* page)
{
    MiniAppPageStack* stack = MiniAppPageStack::of(this);
    if (!stack) {
        delete page;
        return;
    }
    // One item's page at a time over the tabs.
    back();
    stack->push(page);
}

// Removes whatever lies above this page in the stack and does nothing when the page is not in one.
void NativeWalletView::back()
{
    if (MiniAppPageStack* stack = MiniAppPageStack::of(this))
        stack->popTo(this);
}

// ---- an item's page ----

LinkPurchasePage::LinkPurchasePage(const NativeWalletStore& store, std::unique_ptr<MiniAppRead> read,
                                   std::function<void(const QUrl&)> open, QWidget* parent)
    : MiniAppScrollPage(MiniDesignPageLayout::reader, nullptr, parent), store_(store), read_(std::move(read)),
      open_(std::move(open)), body_(new QVBoxLayout)
{
    // The base class is built before the read_ member exists, so it is given null at first and
    // receives the read here.
    setRead(read_.get());
    // The content has a layout of its own, so render() can empty it without removing the stretch
    // that keeps it at the top.
    column()->addLayout(body_);
    column()->addStretch(1);
    connect(&store_, &ChangeNotifier::changed, this, &LinkPurchasePage::render);
    render();
}

LinkPurchasePage::~LinkPurchasePage() = default;

QString LinkPurchasePage::title() const
{
    return QStringLiteral("Purchase");
}

// Rebuilds the whole page from the store. The loading sign shows only while there is no purchase
// yet; a refresh keeps the old details on view. An error can stand above those details, or alone
// if nothing was ever loaded.
void LinkPurchasePage::render()
{
    emptyLayout(body_);
    const auto& purchase = store_.purchase();
    if (store_.purchaseLoading() && !purchase)
        body_->addWidget(new NativeFinanceLoading(QStringLiteral("purchase"), this));
    if (const auto& error = store_.purchaseDetailError())
        body_->addWidget(new NativeFinanceError(
            *error, [this] { refresh(); }, this));
    if (!purchase)
        return;
    const NativeWalletPurchase& p = *purchase;
    body_->addWidget(moneyText(p.merchant_name, MiniDesignText::font(TextStyle::subheadline), this, true));
    body_->addWidget(moneyText(p.title(), MiniDesignText::font(TextStyle::title2, QFont::Bold), this));
    body_->addWidget(
        moneyText(moneyOrNot(p.amount, p.currency), MiniDesignText::font(TextStyle::largeTitle, QFont::Bold), this));
    // This caption belongs to the amount above it: the large figure is what may be spent under the
    // approval.
    body_->addWidget(moneyText(QStringLiteral("Approval limit"), MiniDesignText::font(TextStyle::caption), this, true));
    auto* status = moneyText(p.statusLabel(), MiniDesignText::font(TextStyle::body, QFont::DemiBold), this);
    if (p.needsAttention()) {
        QPalette orange = status->palette();
        orange.setColor(QPalette::WindowText, QColor(0xC2, 0x5E, 0x00));
        status->setPalette(orange);
    }
    body_->addWidget(status);
    if (const QString note = purchaseNote(p.status); !note.isEmpty())
        body_->addWidget(moneyText(note, MiniDesignText::font(TextStyle::subheadline), this, true));
    // Appends to the body at once, so the order of the calls below is the order on the page.
    const auto openAction = [this](const QString& title, MiniDesignActionKind kind, const QUrl& url) {
        body_->addWidget(new MiniDesignAction(
            title, QStringLiteral("arrow.up.right"), kind, false, std::nullopt, std::nullopt,
            [this, url] {
                if (open_)
                    open_(url);
            },
            this));
    };
    if (const auto url = p.approvalURL())
        openAction(QStringLiteral("Review in Link"), MiniDesignActionKind::primary, *url);
    // There is one secondary button in every case: the activity page if the purchase has one,
    // otherwise Link's start page. The approval button above comes in addition.
    if (const auto url = p.activityURL())
        openAction(QStringLiteral("View in Link"), MiniDesignActionKind::secondary, *url);
    else
        openAction(QStringLiteral("Open Link"), MiniDesignActionKind::secondary, linkWebOrigin());
    if (p.context && !p.context->isEmpty()) {
        body_->addWidget(
            moneyText(QStringLiteral("Request"), MiniDesignText::font(TextStyle::body, QFont::DemiBold), this));
        body_->addWidget(moneyText(*p.context, MiniDesignText::font(TextStyle::body), this));
    }
    if (!p.line_items.empty()) {
        body_->addWidget(
            moneyText(QStringLiteral("Items"), MiniDesignText::font(TextStyle::body, QFont::DemiBold), this));
        for (const auto& line : p.line_items) {
            QString name = line.name;
            // The quantity is written only from 2 up: three of "Tea" gives "Tea" with "Quantity 3"
            // on a second line, while one, or no quantity at all, gives the name alone.
            if (line.quantity && *line.quantity >= 2)
                name += QStringLiteral("\nQuantity ") + QString::number(*line.quantity);
            body_->addWidget(new MiniDesignFact(name, moneyOrNot(line.total(), p.currency), this));
        }
    }
    if (!p.totals.empty()) {
        body_->addWidget(
            moneyText(QStringLiteral("Totals"), MiniDesignText::font(TextStyle::body, QFont::DemiBold), this));
        for (const auto& total : p.totals)
            body_->addWidget(new MiniDesignFact(total.display_text, moneyOrNot(total.amount, p.currency), this));
    }
    body_->addWidget(
        moneyText(QStringLiteral("Details"), MiniDesignText::font(TextStyle::body, QFont::DemiBold), this));
    // The merchant link appears only if secureURL() returns an address for the merchant's text;
    // otherwise the button is left out.
    if (const auto merchant = NativeFinanceFormat::secureURL(p.merchant_url, std::nullopt)) {
        auto* link = new QPushButton(p.merchant_name, this);
        link->setFlat(true);
        connect(link, &QPushButton::clicked, this, [this, url = *merchant] {
            if (open_)
                open_(url);
        });
        body_->addWidget(link);
    }
    body_->addWidget(new MiniDesignFact(
        QStringLiteral("Created"),
        p.created_at ? NativeFinanceFormat::timestamp(p.created_at) : QStringLiteral("Unavailable"), this));
    // The last digits decide whether there is a card line at all. A missing brand is replaced by a
    // plain word, so the digits 4242 alone read "Card ···· 4242".
    if (p.card_last4)
        body_->addWidget(new MiniDesignFact(
            QStringLiteral("Payment card"),
            p.card_brand.value_or(QStringLiteral("Card")) + QStringLiteral(" ···· ") + *p.card_last4, this));
}

// Copies its texts out of the record and keeps no reference to it, so the record may go away
// afterwards. The page has no read and follows no store; a later change shows only when it is
// opened again.
LinkMethodPage::LinkMethodPage(const NativeWalletMethod& m, QWidget* parent)
    : MiniAppScrollPage(MiniDesignPageLayout::reader, nullptr, parent)
{
    // A method's page is its facts; the list's own record is what it shows.
    QVBoxLayout* column = this->column();
    column->addWidget(
        moneyText(m.nickname.value_or(m.display_name), MiniDesignText::font(TextStyle::title2, QFont::Bold), this));
    if (const auto s = m.subtitle())
        column->addWidget(new MiniDesignFact(QStringLiteral("Method"), *s, this));
    if (const auto e = m.expiration())
        column->addWidget(new MiniDesignFact(QStringLiteral("Expires"), *e, this));
    // A method that doesn't say whether it is the default counts as not being it, the same rule as
    // in the list.
    column->addWidget(new MiniDesignFact(
        QStringLiteral("Default"), m.is_default.value_or(false) ? QStringLiteral("Yes") : QStringLiteral("No"), this));
    column->addStretch(1);
}

QString LinkMethodPage::title() const
{
    return QStringLiteral("Payment method");
}

} // namespace tessary

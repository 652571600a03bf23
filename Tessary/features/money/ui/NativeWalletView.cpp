#include "Tessary/features/money/ui/NativeWalletView.h"

#include "Tessary/features/money/ui/NativeLinkBalanceView.h"
#include "Tessary/features/money/ui/NativeMoneyView.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignFact.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/NativeFinanceSupport.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"
#include "TessaryCore/money/NativeWalletModels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

namespace tessary {

namespace {

const QStringList tabKeys{QStringLiteral("wallet"), QStringLiteral("purchases"), QStringLiteral("accounts")};

QLabel* textOf(const QString& text, const QFont& font, QWidget* parent, bool secondary = false)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    if (secondary) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Palette::secondaryText().current());
        label->setPalette(p);
    }
    return label;
}

void emptyLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QScrollArea* scrolling(QWidget* page, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    return scroll;
}

// A row that opens a page: title, subtitle and value, read as one button.
QPushButton* rowButton(const QString& title, const QString& subtitle, const QString& value, QWidget* parent)
{
    QString text = title;
    if (!subtitle.isEmpty())
        text += u'\n' + subtitle;
    auto* row = new QPushButton(parent);
    row->setText(value.isEmpty() ? text : text + QStringLiteral("    ") + value);
    row->setAccessibleName(title);
    row->setAccessibleDescription(subtitle + (value.isEmpty() ? QString() : QStringLiteral(", ") + value));
    row->setMinimumHeight(56);
    row->setFlat(true);
    row->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
    return row;
}

QString purchaseNote(const QString& status)
{
    if (status == u"approved")
        return QStringLiteral("Ready for Quibb to pay. This approval doesn’t confirm an order.");
    if (status == u"succeeded")
        return QStringLiteral("Payment completed. Check the merchant for order details.");
    return QString();
}

QString moneyOrNot(std::optional<qint64> amount, const QString& currency)
{
    return amount ? NativeFinanceFormat::money(*amount, currency, false) : QStringLiteral("Not returned");
}

} // namespace

NativeWalletView::NativeWalletView(Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), store_(new NativeWalletStore(this)),
      money_(new NativeMoneyStore(*services_.client, services_.timezone, this)),
      balance_(new NativeLinkBalanceModel({services_.client, services_.clock, services_.open, services_.presented}, true, this))
{
    setAccessibleName(QStringLiteral("Link"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(20, 8, 20, 0);
    top->addWidget(textOf(QStringLiteral("Link"), MiniDesignText::font(TextStyle::title2, QFont::Bold), this));
    top->addStretch(1);
    auto* openLink = new QPushButton(QStringLiteral("Open Link"), this);
    openLink->setFlat(true);
    connect(openLink, &QPushButton::clicked, this, [this] {
        if (services_.open)
            services_.open(linkWebPage(QStringLiteral("/wallet")));
    });
    top->addWidget(openLink);
    outer->addLayout(top);
    tabs_ = new KitSegmentedControl({QStringLiteral("Wallet"), QStringLiteral("Purchases"), QStringLiteral("Accounts")}, 0, this);
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(20, 0, 20, 0);
    tabRow->addWidget(tabs_);
    outer->addLayout(tabRow);
    connect(tabs_, &KitSegmentedControl::chosen, this, [this](int i) { setTab(tabKeys[i]); });

    statusRow_ = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(statusRow_);
    statusLayout->setContentsMargins(20, 0, 20, 0);
    status_ = textOf(QString(), MiniDesignText::font(TextStyle::subheadline), statusRow_, true);
    statusRetry_ = new QPushButton(QStringLiteral("Try again"), statusRow_);
    statusRetry_->setMinimumHeight(44);
    statusLayout->addWidget(status_, 1);
    statusLayout->addWidget(statusRetry_);
    connect(statusRetry_, &QPushButton::clicked, this, &NativeWalletView::retry);
    outer->addWidget(statusRow_);

    access_ = new QWidget(this);
    auto* accessLayout = new QVBoxLayout(access_);
    accessLayout->setContentsMargins(20, 0, 20, 0);
    accessLayout->addWidget(new MiniDesignNotice(QStringLiteral("Connect Link"),
                                                 QStringLiteral("Reconnect Link to view your wallet and purchases."),
                                                 QStringLiteral("link"), access_));
    accessLayout->addWidget(new MiniDesignAction(QStringLiteral("Connect Link"), std::nullopt, MiniDesignActionKind::primary, false,
                                                 std::nullopt, std::nullopt,
                                                 [this] {
                                                     if (services_.showConnection)
                                                         services_.showConnection(this);
                                                 },
                                                 access_));
    outer->addWidget(access_);

    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_, 1);

    walletPage_ = new QWidget;
    auto* walletColumn = new QVBoxLayout(walletPage_);
    walletColumn->setContentsMargins(20, 8, 20, 20);
    walletColumn->setSpacing(16);
    balanceView_ = new NativeLinkBalanceView(*balance_, *services_.client, services_.token, *services_.haptics, walletPage_);
    walletColumn->addWidget(balanceView_);
    walletColumn->addWidget(textOf(QStringLiteral("Payment methods"), MiniDesignText::font(TextStyle::body, QFont::DemiBold), walletPage_));
    methods_ = new QVBoxLayout;
    walletColumn->addLayout(methods_);
    walletColumn->addStretch(1);
    pages_->addWidget(scrolling(walletPage_, pages_));

    purchasesPage_ = new QWidget;
    purchases_ = new QVBoxLayout(purchasesPage_);
    purchases_->setContentsMargins(20, 8, 20, 20);
    pages_->addWidget(scrolling(purchasesPage_, pages_));

    moneyView_ = new NativeMoneyView(*money_,
                                     {services_.onAsk,
                                      [this] {
                                          if (services_.showConnection)
                                              services_.showConnection(this);
                                      },
                                      services_.assistantName},
                                     pages_);
    pages_->addWidget(moneyView_);

    detailPage_ = new QWidget;
    auto* detailColumn = new QVBoxLayout(detailPage_);
    detailColumn->setContentsMargins(20, 8, 20, 20);
    auto* backButton = new QPushButton(QStringLiteral("Back"), detailPage_);
    backButton->setFlat(true);
    connect(backButton, &QPushButton::clicked, this, &NativeWalletView::back);
    detailColumn->addWidget(backButton, 0, Qt::AlignLeft);
    detail_ = new QVBoxLayout;
    detailColumn->addLayout(detail_);
    detailColumn->addStretch(1);
    pages_->addWidget(scrolling(detailPage_, pages_));

    connect(store_, &ChangeNotifier::changed, this, &NativeWalletView::refresh);
    connect(balance_, &NativeLinkBalanceModel::readStateChanged, this, [this](NativeLinkReadState s) {
        balanceState_ = s;
        refresh();
    });
    connect(money_, &NativeMoneyStore::readStateChanged, this, [this](NativeLinkReadState s) {
        moneyState_ = s;
        refresh();
    });
    tokenChanged();
}

NativeWalletView::~NativeWalletView() = default;

NativeWalletShell NativeWalletView::shell() const
{
    return NativeWalletShell::of(tab_, *store_, balanceState_, moneyState_);
}

void NativeWalletView::setTab(const QString& tab)
{
    if (!tabKeys.contains(tab) || tab == tab_)
        return;
    tab_ = tab;
    tabs_->setSelected(int(tabKeys.indexOf(tab)));
    openPurchase_.reset();
    load(true);
    refresh();
}

void NativeWalletView::tokenChanged()
{
    const auto token = services_.token ? services_.token() : std::nullopt;
    money_->setToken(token);
    balance_->setToken(token);
    if (!token)
        store_->reset();
    load(true);
    refresh();
}

void NativeWalletView::setScenePhase(ScenePhase phase)
{
    const bool returning = phase == ScenePhase::active && phase_ != ScenePhase::active;
    phase_ = phase;
    balance_->setScenePhase(phase);
    // Back from Link's web page: what was approved or set up there shows without a click.
    if (returning)
        retry();
}

void NativeWalletView::load(bool onlyIfNeeded)
{
    const auto token = services_.token ? services_.token() : std::nullopt;
    if (!token)
        return;
    store_->load(*token, *services_.client, tab_ == u"wallet", tab_ == u"purchases", onlyIfNeeded);
}

void NativeWalletView::retry()
{
    if (shell().isUpdating())
        return;
    load(false);
    balance_->setRevision(++revision_);
    money_->setRefresh(money_->refresh() + 1);
    if (openPurchase_)
        loadPurchase(*openPurchase_);
}

void NativeWalletView::refresh()
{
    const NativeWalletShell s = shell();
    report_.report(this, s.loadOutcome());
    const QString line = s.statusText();
    status_->setText(line);
    statusRetry_->setVisible(!s.isUpdating() && !s.failedParts().isEmpty());
    statusRow_->setVisible(!line.isEmpty());
    const auto& connection = store_->connection();
    const bool lost = connection && !connection->connected();
    access_->setVisible(lost && tab_ != u"accounts");
    const std::optional<QString> generation = connection && connection->connected() ? connection->generation : std::nullopt;
    balance_->setGeneration(connection && connection->connected() ? std::optional(generation.value_or(QString())) : std::nullopt);
    balance_->setActive(tab_ == u"wallet" && connection && connection->connected());
    money_->setActive(tab_ == u"accounts");
    if (openPurchase_) {
        pages_->setCurrentIndex(3);
        showPurchase();
    } else {
        pages_->setCurrentIndex(int(tabKeys.indexOf(tab_)));
    }
    fillWallet();
    fillPurchases();
}

void NativeWalletView::fillWallet()
{
    emptyLayout(methods_);
    if (store_->methodsLoading() && store_->methods().empty()) {
        methods_->addWidget(new NativeFinanceLoading(QStringLiteral("payment methods"), walletPage_));
        return;
    }
    if (store_->methodError() || !store_->methodsLoaded())
        return;
    if (store_->methods().empty()) {
        methods_->addWidget(new MiniDesignEmpty(QStringLiteral("creditcard"), QStringLiteral("No payment methods"),
                                                QStringLiteral("Add a card or bank account in Link."), std::nullopt,
                                                MiniDesignText::font(TextStyle::title2, QFont::DemiBold), walletPage_));
        return;
    }
    for (const NativeWalletMethod& m : store_->methods()) {
        QString subtitle = m.subtitle().value_or(QString());
        if (const auto exp = m.expiration())
            subtitle += (subtitle.isEmpty() ? QString() : QStringLiteral(" · ")) + QStringLiteral("Expires ") + *exp;
        auto* row = rowButton(m.nickname.value_or(m.display_name), subtitle, m.is_default.value_or(false) ? QStringLiteral("Default") : QString(), walletPage_);
        connect(row, &QPushButton::clicked, this, [this, id = m.id] { openMethod(id); });
        methods_->addWidget(row);
    }
}

void NativeWalletView::fillPurchases()
{
    emptyLayout(purchases_);
    if (store_->loading() && !store_->purchasesLoaded()) {
        purchases_->addWidget(new NativeFinanceLoading(QStringLiteral("purchases"), purchasesPage_));
        return;
    }
    if (store_->purchaseError() || !store_->purchasesLoaded()) {
        purchases_->addStretch(1);
        return;
    }
    if (store_->purchases().empty()) {
        purchases_->addWidget(new MiniDesignEmpty(QStringLiteral("bag"), QStringLiteral("No purchases yet"),
                                                  QStringLiteral("Purchases Quibb makes with Link appear here."), std::nullopt,
                                                  MiniDesignText::font(TextStyle::title2, QFont::DemiBold), purchasesPage_));
        purchases_->addStretch(1);
        return;
    }
    for (const bool attention : {true, false}) {
        bool titled = false;
        for (const NativeWalletPurchase& p : store_->purchases()) {
            if (p.needsAttention() != attention)
                continue;
            if (!titled) {
                purchases_->addWidget(textOf(attention ? QStringLiteral("Needs your attention") : QStringLiteral("Purchases"),
                                             MiniDesignText::font(TextStyle::body, QFont::DemiBold), purchasesPage_));
                titled = true;
            }
            auto* row = rowButton(p.title(), p.merchant_name + QStringLiteral(" · ") + p.statusLabel(),
                                  NativeFinanceFormat::money(p.amount, p.currency, false), purchasesPage_);
            connect(row, &QPushButton::clicked, this, [this, id = p.id] { openPurchase(id); });
            purchases_->addWidget(row);
            if (const auto url = p.approvalURL()) {
                auto* review = new QPushButton(QStringLiteral("Review in Link"), purchasesPage_);
                review->setAccessibleName(QStringLiteral("Review in Link, ") + p.title());
                review->setMinimumHeight(44);
                connect(review, &QPushButton::clicked, this, [this, url = *url] {
                    if (services_.open)
                        services_.open(url);
                });
                purchases_->addWidget(review);
            }
        }
    }
    purchases_->addStretch(1);
}

void NativeWalletView::openPurchase(const QString& id)
{
    openPurchase_ = id;
    purchase_.reset();
    purchaseError_.reset();
    for (const NativeWalletPurchase& p : store_->purchases())
        if (p.id == id)
            purchase_ = p;
    loadPurchase(id);
    refresh();
}

void NativeWalletView::openMethod(const QString& id)
{
    // A method's page is its facts; the list's own record is what it shows.
    openPurchase_.reset();
    emptyLayout(detail_);
    for (const NativeWalletMethod& m : store_->methods()) {
        if (m.id != id)
            continue;
        detail_->addWidget(textOf(m.nickname.value_or(m.display_name), MiniDesignText::font(TextStyle::title2, QFont::Bold), detailPage_));
        if (const auto s = m.subtitle())
            detail_->addWidget(new MiniDesignFact(QStringLiteral("Method"), *s, detailPage_));
        if (const auto e = m.expiration())
            detail_->addWidget(new MiniDesignFact(QStringLiteral("Expires"), *e, detailPage_));
        detail_->addWidget(new MiniDesignFact(QStringLiteral("Default"), m.is_default.value_or(false) ? QStringLiteral("Yes") : QStringLiteral("No"), detailPage_));
    }
    pages_->setCurrentIndex(3);
}

void NativeWalletView::back()
{
    openPurchase_.reset();
    purchaseTask_.stop();
    refresh();
}

QCoro::Task<> NativeWalletView::loadPurchase(QString id)
{
    const auto token = services_.token ? services_.token() : std::nullopt;
    if (!token)
        co_return;
    purchaseTask_.stop();
    purchaseTask_.moveTo(id);
    const CancellationToken cancel = purchaseTask_.token();
    const QUuid own = QUuid::createUuid();
    purchaseAttempt_ = own;
    purchaseLoading_ = true;
    purchaseError_.reset();
    const QPointer<NativeWalletView> alive(this);
    std::optional<NativeWalletPurchase> loaded;
    std::exception_ptr failure;
    try {
        auto pending = services_.client->linkPurchase(id, *token, cancel);
        loaded = co_await std::move(pending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive || cancel.isCancelled() || purchaseAttempt_ != own || services_.token() != token)
        co_return;
    purchaseLoading_ = false;
    if (loaded) {
        purchase_ = std::move(loaded);
    } else if (NativeWalletConnection::accessLost(failure)) {
        purchase_.reset();
        purchaseError_ = QStringLiteral("Reconnect Link to view this purchase.");
        store_->markAccessLost();
    } else {
        purchaseError_ = purchase_ ? QStringLiteral("Could not refresh this purchase. Showing its previously loaded status.")
                                   : QStringLiteral("Could not load this purchase.");
    }
    refresh();
}

void NativeWalletView::showPurchase()
{
    emptyLayout(detail_);
    if (purchaseLoading_ && !purchase_)
        detail_->addWidget(new NativeFinanceLoading(QStringLiteral("purchase"), detailPage_));
    if (purchaseError_)
        detail_->addWidget(new NativeFinanceError(*purchaseError_, [this] {
            if (openPurchase_)
                loadPurchase(*openPurchase_);
        }, detailPage_));
    if (!purchase_)
        return;
    const NativeWalletPurchase& p = *purchase_;
    detail_->addWidget(textOf(p.merchant_name, MiniDesignText::font(TextStyle::subheadline), detailPage_, true));
    detail_->addWidget(textOf(p.title(), MiniDesignText::font(TextStyle::title2, QFont::Bold), detailPage_));
    detail_->addWidget(textOf(moneyOrNot(p.amount, p.currency), MiniDesignText::font(TextStyle::largeTitle, QFont::Bold), detailPage_));
    detail_->addWidget(textOf(QStringLiteral("Approval limit"), MiniDesignText::font(TextStyle::caption), detailPage_, true));
    auto* status = textOf(p.statusLabel(), MiniDesignText::font(TextStyle::body, QFont::DemiBold), detailPage_);
    if (p.needsAttention()) {
        QPalette orange = status->palette();
        orange.setColor(QPalette::WindowText, QColor(0xC2, 0x5E, 0x00));
        status->setPalette(orange);
    }
    detail_->addWidget(status);
    if (const QString note = purchaseNote(p.status); !note.isEmpty())
        detail_->addWidget(textOf(note, MiniDesignText::font(TextStyle::subheadline), detailPage_, true));
    const auto openAction = [this](const QString& title, MiniDesignActionKind kind, const QUrl& url) {
        detail_->addWidget(new MiniDesignAction(title, QStringLiteral("arrow.up.right"), kind, false, std::nullopt, std::nullopt,
                                                [this, url] {
                                                    if (services_.open)
                                                        services_.open(url);
                                                },
                                                detailPage_));
    };
    if (const auto url = p.approvalURL())
        openAction(QStringLiteral("Review in Link"), MiniDesignActionKind::primary, *url);
    if (const auto url = p.activityURL())
        openAction(QStringLiteral("View in Link"), MiniDesignActionKind::secondary, *url);
    else
        openAction(QStringLiteral("Open Link"), MiniDesignActionKind::secondary,
                   linkWebOrigin());
    if (p.context && !p.context->isEmpty()) {
        detail_->addWidget(textOf(QStringLiteral("Request"), MiniDesignText::font(TextStyle::body, QFont::DemiBold), detailPage_));
        detail_->addWidget(textOf(*p.context, MiniDesignText::font(TextStyle::body), detailPage_));
    }
    if (!p.line_items.empty()) {
        detail_->addWidget(textOf(QStringLiteral("Items"), MiniDesignText::font(TextStyle::body, QFont::DemiBold), detailPage_));
        for (const auto& line : p.line_items) {
            QString name = line.name;
            if (line.quantity && *line.quantity >= 2)
                name += QStringLiteral("\nQuantity ") + QString::number(*line.quantity);
            detail_->addWidget(new MiniDesignFact(name, moneyOrNot(line.total(), p.currency), detailPage_));
        }
    }
    if (!p.totals.empty()) {
        detail_->addWidget(textOf(QStringLiteral("Totals"), MiniDesignText::font(TextStyle::body, QFont::DemiBold), detailPage_));
        for (const auto& total : p.totals)
            detail_->addWidget(new MiniDesignFact(total.display_text, moneyOrNot(total.amount, p.currency), detailPage_));
    }
    detail_->addWidget(textOf(QStringLiteral("Details"), MiniDesignText::font(TextStyle::body, QFont::DemiBold), detailPage_));
    if (const auto merchant = NativeFinanceFormat::secureURL(p.merchant_url, std::nullopt)) {
        auto* link = new QPushButton(p.merchant_name, detailPage_);
        link->setFlat(true);
        connect(link, &QPushButton::clicked, this, [this, url = *merchant] {
            if (services_.open)
                services_.open(url);
        });
        detail_->addWidget(link);
    }
    detail_->addWidget(new MiniDesignFact(QStringLiteral("Created"), p.created_at ? NativeFinanceFormat::timestamp(p.created_at) : QStringLiteral("Unavailable"), detailPage_));
    if (p.card_last4)
        detail_->addWidget(new MiniDesignFact(QStringLiteral("Payment card"),
                                              p.card_brand.value_or(QStringLiteral("Card")) + QStringLiteral(" ···· ") + *p.card_last4, detailPage_));
}

} // namespace tessary

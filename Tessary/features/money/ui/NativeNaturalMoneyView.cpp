#include "Tessary/features/money/ui/NativeNaturalMoneyView.h"

#include "Tessary/features/money/NaturalMoneySheet.h"
#include "Tessary/features/money/NaturalSession.h"
#include "Tessary/features/money/ui/MoneyText.h"
#include "Tessary/features/money/ui/NativeMoneyKeypad.h"
#include "Tessary/platform/HapticFeedback.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitFieldControl.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignFooter.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignMetric.h"
#include "Tessary/ui/kit/MiniDesignSection.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/money/NaturalMoneyStore.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tessary {

namespace {

QLabel* secondaryText(const QString& text, QWidget* parent)
{
    return new MiniDesignLabel(text, MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(), parent);
}

QFont serifTitle3()
{
    return MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold);
}

} // namespace

// ---- details ----

NaturalMoneyDetails::NaturalMoneyDetails(std::shared_ptr<NaturalMoneyStore> store,
                                         std::vector<NativeNaturalWallet> wallets,
                                         std::function<std::optional<QString>()> token,
                                         std::function<void()> onEditAmount, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), wallets_(std::move(wallets)), token_(std::move(token))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::form, this);
    outer->addWidget(page);
    form_ = new QWidget(page);
    auto* column = flatColumn(form_, 16);
    page->column()->addWidget(form_);
    page->column()->addStretch(1);

    auto* amountBox = new QWidget(form_);
    auto* amountColumn = new QVBoxLayout(amountBox);
    amountColumn->setContentsMargins(0, 0, 0, 0);
    QFont large = MiniDesignText::font(TextStyle::largeTitle, QFont::DemiBold);
    large.setStyleHint(QFont::Monospace);
    amount_ = moneyText(QString(), large, amountBox);
    editAmount_ = new QPushButton(QStringLiteral("Edit amount"), amountBox);
    editAmount_->setFlat(true);
    connect(editAmount_, &QPushButton::clicked, this, [onEditAmount = std::move(onEditAmount)] {
        if (onEditAmount)
            onEditAmount();
    });
    amountColumn->addWidget(amount_);
    amountColumn->addWidget(editAmount_, 0, Qt::AlignLeft);
    column->addWidget(amountBox);

    recipient_ = new QLineEdit(form_);
    recipient_->setPlaceholderText(QStringLiteral("Email, +phone, @handle, or Natural ID"));
    recipient_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    connect(recipient_, &QLineEdit::textEdited, this, [this](const QString& text) { store_->setRecipient(text); });
    auto* recipientSection = new MiniDesignSection(QString(), recipient_, form_);
    recipientHeader_ = recipientSection->titleView();
    recipient_->setAccessibleName(QStringLiteral("Recipient"));
    column->addWidget(recipientSection);

    // The wallet under its label as the recipient is under "Send to", in the same field's look.
    auto* walletBox = new QWidget(form_);
    auto* walletColumn = new QVBoxLayout(walletBox);
    walletColumn->setContentsMargins(0, 0, 0, 0);
    picker_ = new QComboBox(walletBox);
    KitFieldControl::apply(*picker_);
    for (const NativeNaturalWallet& w : wallets_)
        picker_->addItem(w.name.value_or(w.id), w.id);
    connect(picker_, &QComboBox::activated, this,
            [this](int index) { store_->setWalletID(picker_->itemData(index).toString()); });
    walletColumn->addWidget(picker_);
    noWallet_ = secondaryText(QStringLiteral("No active USD wallet is available. Review your Natural wallet access."),
                              walletBox);
    noWallet_->setVisible(wallets_.empty());
    walletColumn->addWidget(noWallet_);
    walletColumn->addWidget(new MiniDesignFooter(
        QStringLiteral("USD only. Check the amount, recipient, and wallet. Fees are not quoted."), false, walletBox));
    auto* walletSection = new MiniDesignSection(QString(), walletBox, form_);
    walletLabel_ = walletSection->titleView();
    walletLabel_->setBuddy(picker_);
    column->addWidget(walletSection);

    // What speaks of sending and the button that authorises stay in view under the scrolling
    // details, however short the sheet.
    auto* bar = new QWidget;
    auto* barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(24, 12, 24, 20);
    auto* actions = new QWidget(bar);
    auto* actionColumn = flatColumn(actions, 16);
    const auto redLine = [actions, actionColumn] {
        auto* line = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline),
                                         Palette::destructive(), actions);
        actionColumn->addWidget(line);
        return line;
    };
    // Said over "Send", which waits for an amount the wallet covers; a balance read earlier may be
    // out of date, so the backend still decides.
    shortfall_ = redLine();
    error_ = redLine();
    submit_ = new MiniDesignAction(
        QString(), std::nullopt, MiniDesignActionKind::primary, false, std::nullopt, std::nullopt,
        [this] {
            const auto token = token_ ? token_() : std::nullopt;
            if (token)
                store_->submit(*token);
        },
        actions);
    actionColumn->addWidget(submit_);
    barColumn->addWidget(readableWidth(actions, MiniDesignPageLayout::form));
    page->setBottomBar(bar);
    connect(store_.get(), &ChangeNotifier::changed, this, &NaturalMoneyDetails::refresh);
    refresh();
}

void NaturalMoneyDetails::refresh()
{
    const NaturalMoneyDraft& draft = store_->draft();
    amount_->setText(NaturalMoneyDetailsRules::amountText(draft));
    recipientHeader_->setText(NaturalMoneyDetailsRules::recipientHeader(draft));
    walletLabel_->setText(NaturalMoneyDetailsRules::walletLabel(draft));
    picker_->setAccessibleName(walletLabel_->text());
    if (recipient_->text() != draft.recipient)
        recipient_->setText(draft.recipient);
    const int chosen = picker_->findData(draft.wallet_id);
    if (picker_->currentIndex() != chosen)
        picker_->setCurrentIndex(chosen);
    const auto shortfall = NaturalMoneyDetailsRules::balanceShortfall(draft, wallets_);
    shortfall_->setVisible(shortfall.has_value());
    shortfall_->setText(shortfall.value_or(QString()));
    error_->setVisible(store_->error().has_value());
    error_->setText(store_->error().value_or(QString()));
    submit_->setTitle(NaturalMoneyDetailsRules::submitTitle(draft));
    submit_->setBusy(store_->busy());
    submit_->setEnabled(NaturalMoneyDetailsRules::canSubmit(draft, wallets_, store_->busy()));
    // Nothing in the form reacts while a step runs; the button still shows that it is busy.
    for (QWidget* w :
         {static_cast<QWidget*>(editAmount_), static_cast<QWidget*>(recipient_), static_cast<QWidget*>(picker_)})
        w->setEnabled(!store_->busy());
}

// ---- review card ----

NaturalMoneyReview::NaturalMoneyReview(const NaturalMoneyProposal& proposal, const std::optional<QString>& walletName,
                                       bool uncertain, QWidget* parent)
    : QWidget(parent)
{
    const NaturalMoneyReviewText text = NaturalMoneyReviewText::of(proposal, walletName, uncertain);
    auto* content = new QWidget(this);
    auto* column = flatColumn(content, 10);
    column->addWidget(moneyText(text.headline, MiniDesignText::font(TextStyle::title2, QFont::Bold), content));
    column->addWidget(new MiniDesignMetric(text.metricLabel, text.metricValue, QString(), false, content));
    column->addWidget(new MiniAppFact(text.partyLabel, text.party, content));
    column->addWidget(new MiniAppFact(text.walletLabel, text.wallet, content));
    column->addWidget(new MiniAppFact(QStringLiteral("Status"), text.status, content));
    if (text.message)
        column->addWidget(secondaryText(*text.message, content));
    for (const QString& line : text.note)
        column->addWidget(secondaryText(line, content));
    if (text.reference)
        column->addWidget(new MiniAppFact(QStringLiteral("Reference"), *text.reference, content));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new MiniAppSection(std::nullopt, content, this));
}

// ---- the sheet ----

NativeNaturalMoneyView::NativeNaturalMoneyView(std::vector<NativeNaturalWallet> wallets,
                                               std::shared_ptr<NaturalMoneyStore> store, NaturalSession& session,
                                               QWidget* parent)
    : MoneySheet(parent), session_(session), eligible_(naturalEligibleWallets(wallets)), store_(std::move(store))
{
    const auto& services = session.services();
    setWindowTitle(QStringLiteral("Move money"));
    // As tall as the window it covers allows; the pages scroll within it.
    setWayOut(QStringLiteral("Close"));
    close_ = wayOut();

    pages_ = new QStackedWidget(this);
    setContent(pages_, Content::fills);
    loading_ = new MiniDesignLoading(QStringLiteral("Loading confirmation"), 4, pages_);
    pages_->addWidget(loading_);
    const std::weak_ptr<NaturalMoneyStore> weak = store_;
    keypad_ = new NaturalMoneyKeypad(
        KitBinding<QString>{[weak] {
                                const auto s = weak.lock();
                                return s ? s->draft().amount : QString();
                            },
                            [weak](const QString& amount) {
                                if (const auto s = weak.lock())
                                    s->setAmount(amount);
                            }},
        session.accent(), [this](const QString& kind) { choose(kind); },
        services.haptics ? *services.haptics : HapticFeedback::system(), pages_);
    pages_->addWidget(keypad_);
    const QPointer<NaturalSession> owner(&session);
    form_ = new NaturalMoneyDetails(
        store_, eligible_, [owner]() -> std::optional<QString> { return owner ? owner->token() : std::nullopt; },
        [this] {
            details_ = false;
            render();
        },
        pages_);
    pages_->addWidget(form_);
    outcome_ = new MiniAppDetailPage(MiniDesignPageLayout::reader, pages_);
    outcomeColumn_ = flatColumn(nullptr, 12);
    static_cast<MiniAppDetailPage*>(outcome_)->column()->addLayout(outcomeColumn_);
    static_cast<MiniAppDetailPage*>(outcome_)->column()->addStretch(1);
    pages_->addWidget(outcome_);

    connect(store_.get(), &ChangeNotifier::changed, this, &NativeNaturalMoneyView::render);
    connect(&session, &NaturalSession::tokenChanged, this, &NativeNaturalMoneyView::sessionChanged);
    connect(&session, &NaturalSession::scenePhaseChanged, this, &NativeNaturalMoneyView::returned);
    render();
}

NativeNaturalMoneyView::~NativeNaturalMoneyView()
{
    // A request in flight keeps the store; nothing it does from here on reaches this sheet.
    store_->invalidate();
}

std::vector<MiniDesignAction*> NativeNaturalMoneyView::outcomeActions() const
{
    std::vector<MiniDesignAction*> out;
    for (int i = 0; i < outcomeColumn_->count(); ++i)
        if (auto* a = qobject_cast<MiniDesignAction*>(outcomeColumn_->itemAt(i)->widget()))
            out.push_back(a);
    return out;
}

void NativeNaturalMoneyView::showEvent(QShowEvent* event)
{
    MoneySheet::showEvent(event);
    if (!std::exchange(started_, true))
        start();
}

void NativeNaturalMoneyView::start()
{
    started_ = true;
    if (!session_.bindMovement(*store_)) {
        initialized_ = true;
        render();
        return;
    }
    if (!store_->savedID()) {
        finishStart();
        return;
    }
    session_.checkSavedMovement(store_, this, [this] { finishStart(); });
}

void NativeNaturalMoneyView::finishStart()
{
    if (store_->draft().wallet_id.isEmpty())
        store_->setWalletID(eligible_.empty() ? QString() : eligible_.front().id);
    initialized_ = true;
    render();
}

void NativeNaturalMoneyView::choose(const QString& kind)
{
    store_->setKind(kind);
    details_ = true;
    render();
}

void NativeNaturalMoneyView::confirm()
{
    if (const auto token = session_.token())
        store_->confirmReview(*token);
}

void NativeNaturalMoneyView::check()
{
    session_.checkMovement(store_);
}

void NativeNaturalMoneyView::sessionChanged()
{
    store_->invalidate();
    forced_ = true;
    done(QDialog::Rejected);
}

void NativeNaturalMoneyView::returned()
{
    if (session_.scenePhase() != ScenePhase::active)
        return;
    if (NaturalMoneySheetPresentation::checksOnReturn(*store_, session_.token().has_value()))
        check();
}

void NativeNaturalMoneyView::reject()
{
    // A dismissal while a request is in flight is refused; a change of session closes it anyway.
    if (store_->busy() && !forced_)
        return;
    QDialog::reject();
}

void NativeNaturalMoneyView::keyPressEvent(QKeyEvent* event)
{
    // Keys the focused control leaves, wherever it is in the sheet, type on the keypad while it shows.
    if (pages_->currentWidget() == keypad_ && keypad_->typeKey(event)) {
        event->accept();
        return;
    }
    MoneySheet::keyPressEvent(event);
}

void NativeNaturalMoneyView::closeEvent(QCloseEvent* event)
{
    if (store_->busy() && !forced_) {
        event->ignore();
        return;
    }
    store_->invalidate();
    QDialog::closeEvent(event);
}

void NativeNaturalMoneyView::render()
{
    using Content = NaturalMoneySheetPresentation::Content;
    close_->setEnabled(!store_->busy());
    switch (NaturalMoneySheetPresentation::content(initialized_, *store_, details_)) {
    case Content::loading: pages_->setCurrentWidget(loading_); break;
    case Content::keypad:
        keypad_->refresh();
        if (pages_->currentWidget() != keypad_) {
            pages_->setCurrentWidget(keypad_);
            // The keyboard types the amount from the start.
            keypad_->setFocus(Qt::OtherFocusReason);
        }
        break;
    case Content::details:
        form_->refresh();
        pages_->setCurrentWidget(form_);
        break;
    case Content::outcome:
        renderOutcome();
        pages_->setCurrentWidget(outcome_);
        break;
    }
}

void NativeNaturalMoneyView::renderOutcome()
{
    using Action = NaturalMoneySheetPresentation::Action;
    const auto& proposal = store_->proposal();
    const auto actions = NaturalMoneySheetPresentation::actions(*store_);
    // Rebuilt only when what it shows changed.
    QString key = store_->recovering() ? QStringLiteral("r|") : QStringLiteral("-|");
    key += store_->error().value_or(QString()) + u'|' + (store_->busy() ? u'b' : u'-');
    if (proposal)
        key += QString::fromUtf8(QJsonDocument(json::encode(*proposal).toObject()).toJson(QJsonDocument::Compact));
    if (key == outcomeKey_)
        return;
    outcomeKey_ = key;
    emptyLayout(outcomeColumn_);
    QWidget* page = outcome_;
    if (proposal) {
        outcomeColumn_->addWidget(new NaturalMoneyReview(
            *proposal, NaturalMoneySheetPresentation::walletName(*proposal, eligible_), store_->recovering(), page));
    } else {
        outcomeColumn_->addWidget(new MiniDesignEmpty(
            QStringLiteral("clock"), QStringLiteral("Check your previous movement"),
            QStringLiteral("A saved review needs a status check before starting another payment or request."),
            std::nullopt, serifTitle3(), page));
    }
    if (store_->error())
        outcomeColumn_->addWidget(secondaryText(*store_->error(), page));
    // Forgets the movement and starts a new one on the details or on the keypad.
    const auto startOver = [this](bool details) {
        store_->clearPending();
        details_ = details;
        render();
    };
    for (const auto& button : actions) {
        std::function<void()> run;
        switch (button.action) {
        case Action::confirm: run = [this] { confirm(); }; break;
        case Action::checkStatus: run = [this] { check(); }; break;
        case Action::editDetails: run = [startOver] { startOver(true); }; break;
        case Action::checkedInNatural: run = [startOver] { startOver(false); }; break;
        case Action::done:
            run = [this] {
                store_->clearPending();
                done(QDialog::Accepted);
            };
            break;
        }
        auto* action =
            new MiniDesignAction(button.title, std::nullopt,
                                 button.primary ? MiniDesignActionKind::primary : MiniDesignActionKind::secondary,
                                 button.showsBusy && store_->busy(), std::nullopt, std::nullopt, std::move(run), page);
        action->setEnabled(button.enabled);
        outcomeColumn_->addWidget(action);
    }
}

} // namespace tessary

/*
 * Draws the Link balance card and the set-up sheet it opens. A change in the store makes the card
 * rebuild its rows and then open or close the sheet, so whether a sheet is wanted is read from the
 * store's setup() and not decided by the buttons themselves. The sheet works the same way with its
 * form: the fields, presets and keypad write into the form, and the form's change signal copies
 * its state back to the widgets. An accepted set-up link goes back through the card to the store,
 * and a rejected sheet tells the store to drop the set-up.
 */
#include "Tessary/features/money/ui/NativeLinkBalanceView.h"

#include "Tessary/features/money/ui/MoneyText.h"
#include "Tessary/features/money/ui/NativeMoneyKeypad.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignMetric.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace tessary {

// ---- set-up sheet ----

NativeLinkBalanceSetupView::NativeLinkBalanceSetupView(NativeLinkBalanceSetupMode mode, NativeLinkBalance snapshot,
                                                       LinkClient& client,
                                                       std::function<std::optional<QString>()> token,
                                                       std::function<void(const QUrl&)> onOpen, HapticFeedback& haptics,
                                                       QWidget* parent)
    : MoneySheet(parent), form_(new NativeLinkBalanceSetupForm(mode, std::move(snapshot), client, std::move(token),
                                                               std::move(onOpen), this))
{
    setWindowTitle(QStringLiteral("Link balance"));
    setAccessibleName(QStringLiteral("Link balance"));
    // The form scrolls on a short screen; its two actions stay in reach below it.
    content_ = new QWidget(this);
    auto* layout = flatColumn(content_, 12);
    // Under the limit field: why "Continue in Link" stays disabled for what was typed there.
    const auto limitProblem = [this] {
        // The label starts as a child of the sheet, and adding it to the layout moves it under the
        // scrolling content, which lets refresh() scroll to it.
        auto* label =
            new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::footnote), Palette::destructive(), this);
        label->setWordWrap(true);
        return label;
    };
    const auto field = [this](const QString& placeholder, const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setPlaceholderText(placeholder);
        edit->setAccessibleName(name);
        edit->setMinimumHeight(44);
        return edit;
    };
    // The form's target means two things: here it is the spending limit itself, typed into
    // target_; in the other modes it is the amount to add, entered with the keypad or a preset,
    // and target_ stays null.
    if (mode == NativeLinkBalanceSetupMode::limit) {
        layout->addWidget(moneyText(QStringLiteral("Choose Quibb’s limit."),
                                    MiniDesignText::font(TextStyle::largeTitle, QFont::DemiBold), this));
        layout->addWidget(moneyText(QStringLiteral("Choose the amount below which Quibb can pay without asking again."),
                                    MiniDesignText::font(TextStyle::subheadline), this));
        layout->addWidget(
            moneyText(QStringLiteral("Per-purchase limit ($)"), MiniDesignText::font(TextStyle::footnote), this));
        target_ = field(QStringLiteral("Dollars"), QStringLiteral("Per-purchase limit in dollars"));
        layout->addWidget(target_);
        // textEdited fires for typing but not for setText(), so refresh() can write the form's
        // value into the field without sending it round again.
        connect(target_, &QLineEdit::textEdited, form_, &NativeLinkBalanceSetupForm::setTarget);
        layout->addWidget(limitProblem_ = limitProblem());
    } else {
        // Holds the question, amount, presets and keypad in one widget, so that refresh() can
        // disable them together while the form is busy.
        entry_ = new QWidget(this);
        auto* entry = new QVBoxLayout(entry_);
        entry->setContentsMargins(0, 0, 0, 0);
        auto* question = moneyText(QStringLiteral("How much would you like to add?"),
                                   MiniDesignText::font(TextStyle::title2, QFont::DemiBold), entry_);
        question->setAlignment(Qt::AlignCenter);
        entry->addWidget(question);
        // Stays empty until refresh() at the end of the constructor fills it from the form.
        amount_ = moneyText(QString(), MiniDesignText::font(TextStyle::largeTitle, QFont::Medium), entry_);
        QFont big = amount_->font();
        big.setPointSizeF(big.pointSizeF() * 2);
        amount_->setFont(big);
        amount_->setAlignment(Qt::AlignCenter);
        entry->addWidget(amount_);
        auto* presets = new QHBoxLayout;
        for (const int dollars : {25, 50, 100}) {
            auto* preset = new QPushButton(QStringLiteral("$%1").arg(dollars), entry_);
            preset->setAccessibleName(QStringLiteral("Add %1 dollars").arg(dollars));
            preset->setMinimumHeight(44);
            // A preset replaces the amount and does not add to it: with 25 entered, pressing $50
            // makes the target "50". The amount label follows when the form reports the change.
            connect(preset, &QPushButton::clicked, form_,
                    [this, dollars] { form_->setTarget(QString::number(dollars)); });
            presets->addWidget(preset);
        }
        entry->addLayout(presets);
        // The form is an earlier child of the sheet than the content, so the sheet's destruction
        // deletes it while the keypad still exists. The guarded pointer makes the binding read an
        // empty string and drop writes from then on.
        QPointer<NativeLinkBalanceSetupForm> form(form_);
        // The false leaves out the decimal key, which keeps the entry to whole dollars; 56 is the
        // height of the keys.
        entry->addWidget(new NativeMoneyKeypad(KitBinding<QString>{[form] { return form ? form->target() : QString(); },
                                                                   [form](const QString& v) {
                                                                       if (form)
                                                                           form->setTarget(v);
                                                                   }},
                                               false, 56, haptics, entry_));
        layout->addWidget(entry_);
        // First set-up asks for the amount and the limit on one sheet. Adding money later leaves
        // limit_ and limitProblem_ null, which refresh() allows for.
        if (mode == NativeLinkBalanceSetupMode::setup) {
            layout->addWidget(
                moneyText(QStringLiteral("Per-purchase limit ($)"), MiniDesignText::font(TextStyle::footnote), this));
            limit_ = field(QStringLiteral("Dollars"), QStringLiteral("Per-purchase limit in dollars"));
            // Seeded here because refresh() writes the form's value back to target_ but not to
            // this field.
            limit_->setText(form_->limit());
            layout->addWidget(limit_);
            connect(limit_, &QLineEdit::textEdited, form_, &NativeLinkBalanceSetupForm::setLimit);
            layout->addWidget(limitProblem_ = limitProblem());
        }
    }
    // This label and the error label below are made in all modes, and refresh() decides whether
    // they show.
    unavailable_ =
        moneyText(QStringLiteral("Your balance is unavailable. Close this sheet and refresh Link before adding money."),
                  MiniDesignText::font(TextStyle::subheadline), this);
    layout->addWidget(unavailable_);
    error_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline), Palette::destructive(), this);
    layout->addWidget(error_);
    // The form scrolls in the sheet; "Continue in Link" stays in view under it, with the footnote that
    // says what it leads to whole beside it, never cut by the scroll.
    scroll_ = scrollArea();
    setContent(content_);
    auto* footer = new QWidget(this);
    auto* below = flatColumn(footer, 12);
    note_ = moneyText(QString(), MiniDesignText::font(TextStyle::footnote), footer);
    note_->setAlignment(Qt::AlignCenter);
    below->addWidget(note_);
    continue_ = new MiniDesignAction(
        QStringLiteral("Continue in Link"), QStringLiteral("arrow.up.right"), MiniDesignActionKind::primary, false,
        std::nullopt, std::nullopt, [this] { form_->submit(); }, footer);
    below->addWidget(continue_);
    setFooter(footer);
    // Kept so that refresh() can disable it while the form is busy, in step with reject().
    cancel_ = wayOut();
    // Connected after the last widget is made: refresh() uses unavailable_, error_, note_,
    // continue_ and cancel_ without a null check, and prefill() may already report a change. The
    // direct call after it fills the widgets even if prefill() reports nothing.
    connect(form_, &ChangeNotifier::changed, this, &NativeLinkBalanceSetupView::refresh);
    form_->prefill();
    refresh();
}

// QDialog sends the Escape key and the closing of the window through here too, so the check covers
// more than the cancel button. Letting it pass emits rejected(), on which the card dismisses the
// set-up in the store.
void NativeLinkBalanceSetupView::reject()
{
    // No closing while the request for the set-up link runs.
    if (!form_->busy())
        QDialog::reject();
}

// Copies the form's whole state to the widgets, whatever changed. The null checks stand for the
// widgets that the sheet's mode did not build.
void NativeLinkBalanceSetupView::refresh()
{
    const QString target = form_->target();
    if (amount_) {
        const QString shown = dollarText(target);
        amount_->setText(shown);
        // The first character, the currency sign, is dropped and the unit is said in words: "$25"
        // is read as "Amount to add, 25 dollars".
        amount_->setAccessibleName(QStringLiteral("Amount to add, ") + shown.mid(1) + QStringLiteral(" dollars"));
    }
    // Written only when it differs, because setText() moves the cursor to the end, which would
    // disturb someone typing in the middle of the number.
    if (target_ && target_->text() != target)
        target_->setText(target);
    if (entry_)
        entry_->setEnabled(!form_->busy());
    if (limitProblem_) {
        const auto problem = form_->limitProblem();
        // Must be read before setVisible() below changes it. It is true only when the message goes
        // from hidden to shown, so a message that merely changes its wording does not scroll the
        // form again. The scroll is queued to let the layout place the new label first, and is
        // dropped if the sheet is gone by then.
        const bool appears = problem && limitProblem_->isHidden();
        limitProblem_->setText(problem.value_or(QString()));
        limitProblem_->setVisible(problem.has_value());
        // Said where the limit is being typed: the form scrolls it into view with its field.
        if (appears)
            QMetaObject::invokeMethod(
                this, [this] { scroll_->ensureWidgetVisible(limitProblem_, 0, 8); }, Qt::QueuedConnection);
        // At most one of the two exists: target_ in the limit mode, limit_ in first set-up. The
        // problem becomes the field's description for assistive technologies, and an empty text
        // clears it once the limit is accepted.
        for (QLineEdit* field : {target_, limit_})
            if (field)
                field->setAccessibleDescription(problem.value_or(QString()));
    }
    unavailable_->setVisible(form_->balanceUnavailable());
    error_->setVisible(form_->error().has_value());
    error_->setText(form_->error().value_or(QString()));
    note_->setText(form_->note());
    continue_->setBusy(form_->busy());
    continue_->setEnabled(!form_->continueDisabled());
    cancel_->setEnabled(!form_->busy());
}

// ---- card ----

NativeLinkBalanceView::NativeLinkBalanceView(LinkBalanceStore& model, LinkClient& client,
                                             std::function<std::optional<QString>()> token, HapticFeedback& haptics,
                                             QWidget* parent)
    : QWidget(parent), model_(model), client_(client), token_(std::move(token)), haptics_(haptics)
{
    // Has to exist before the first refresh(), which empties it. The store, the client and the
    // haptics are held by reference, so they must outlive the card.
    body_ = paddedColumn(this, {24, 24, 24, 24}, 20);
    connect(&model_, &ChangeNotifier::changed, this, &NativeLinkBalanceView::refresh);
    refresh();
}

void NativeLinkBalanceView::paintEvent(QPaintEvent*)
{
    // An inactive card is hidden by refresh() as well; this keeps the background from being drawn
    // for it.
    if (!model_.active())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    KitPainting::fill(p, QRectF(rect()), 24, Palette::kitCanvas().current());
}

// Rebuilds the rows from the store's present state instead of updating them, so no pointer to a
// row may be kept from one call to the next.
void NativeLinkBalanceView::refresh()
{
    emptyLayout(body_);
    setVisible(model_.active());
    const auto action = [this](const QString& title, const QString& symbol, std::function<void()> run) {
        body_->addWidget(new MiniDesignAction(title, symbol, MiniDesignActionKind::primary, false, std::nullopt,
                                              std::nullopt, std::move(run), this));
    };
    if (model_.loaded()) {
        // Relies on loaded() meaning that a snapshot is present. The reference serves this pass
        // alone; the button handlers capture the card and ask the store again when clicked.
        const NativeLinkBalance& s = *model_.snapshot();
        if (s.balance) {
            // A balance can exist without an available amount. The card then says "Unavailable"
            // but still shows the permission text and is not taken for an account without set-up.
            const auto& available = s.balance->available;
            auto* metric = new MiniDesignMetric(
                QStringLiteral("Link balance"),
                available ? NativeFinanceFormat::money(available->amount, available->currency, false)
                          : QStringLiteral("Unavailable"),
                QStringLiteral("Available to spend"), false, this);
            metric->setAccessibleName(QStringLiteral("Link balance, ")
                                      + (available
                                             ? NativeFinanceFormat::money(available->amount, available->currency, false)
                                             : QStringLiteral("Unavailable")));
            body_->addWidget(metric);
            body_->addWidget(moneyText(s.permissionText(), MiniDesignText::font(TextStyle::subheadline), this));
        } else {
            body_->addWidget(moneyText(QStringLiteral("Link balance"),
                                       MiniDesignText::font(TextStyle::subheadline, QFont::Medium), this));
            body_->addWidget(moneyText(QStringLiteral("Let Quibb buy\nwhile you’re away."),
                                       MiniDesignText::font(TextStyle::largeTitle, QFont::DemiBold), this));
            body_->addWidget(moneyText(QStringLiteral("Add money and choose a spending limit. Quibb can finish "
                                                      "purchases you ask for, without another approval."),
                                       MiniDesignText::font(TextStyle::subheadline), this));
        }
        // An unfinished verification comes first and hides the add, limit and set-up buttons until
        // its link is gone from the store.
        if (model_.verificationURL()) {
            action(QStringLiteral("Finish setup in Link"), QStringLiteral("arrow.up.right"),
                   [this] { model_.openVerification(); });
        } else if (s.setup_available && s.balance) {
            // The button just records the wanted mode in the store. The sheet opens from
            // syncSheet() when the store reports the change.
            action(QStringLiteral("Add money"), QStringLiteral("plus"),
                   [this] { model_.present(NativeLinkBalanceSetupMode::fund); });
            auto* limit = new QPushButton(QStringLiteral("Spending limit"), this);
            limit->setFlat(true);
            limit->setMinimumHeight(44);
            connect(limit, &QPushButton::clicked, this, [this] { model_.present(NativeLinkBalanceSetupMode::limit); });
            body_->addWidget(limit);
        } else if (s.setup_available) {
            action(QStringLiteral("Set up in Link"), QStringLiteral("arrow.up.right"),
                   [this] { model_.present(NativeLinkBalanceSetupMode::setup); });
        } else {
            // A false here gives the lasting refusal; any other value gives the wording that
            // set-up is unavailable for now.
            body_->addWidget(moneyText(s.eligible == false
                                           ? QStringLiteral("Link balance isn’t available for this account.")
                                           : QStringLiteral("Balance setup isn’t available right now."),
                                       MiniDesignText::font(TextStyle::footnote), this));
        }
        if (model_.waiting())
            body_->addWidget(moneyText(QStringLiteral("Checking for changes in Link…"),
                                       MiniDesignText::font(TextStyle::caption), this));
    } else if (model_.embedded()) {
        // An embedded card without data keeps to one line. It says "unavailable" only after a
        // failed load that is not being tried again, and the retry block below leaves it out.
        body_->addWidget(moneyText(model_.error() && !model_.loading() ? QStringLiteral("Link balance unavailable")
                                                                       : QStringLiteral("Link balance"),
                                   MiniDesignText::font(TextStyle::subheadline), this));
    } else if (model_.loading() || !model_.error()) {
        // Also covers the time before the first load starts, when there is neither data nor an
        // error.
        body_->addWidget(
            moneyText(QStringLiteral("Updating Link balance…"), MiniDesignText::font(TextStyle::subheadline), this));
    }
    // Stands apart from the chain above, so a loaded card whose latest refresh failed keeps its
    // balance and gets the retry button under it.
    if (model_.error() && !model_.loading() && !model_.embedded()) {
        body_->addWidget(moneyText(QStringLiteral("Link balance couldn’t refresh."),
                                   MiniDesignText::font(TextStyle::subheadline), this));
        auto* retry = new QPushButton(QStringLiteral("Try again"), this);
        retry->setMinimumHeight(44);
        connect(retry, &QPushButton::clicked, this, [this] { model_.retry(); });
        body_->addWidget(retry);
    }
    // Runs on each rebuild, whichever branch was taken, so the sheet also closes when the data
    // behind it goes away.
    syncSheet();
    update();
}

// Brings the sheet in line with the store: closes it when no set-up is wanted or the snapshot is
// gone, opens one when it is missing, and otherwise leaves it alone.
void NativeLinkBalanceView::syncSheet()
{
    const auto mode = model_.setup();
    if (!mode || !model_.snapshot()) {
        if (sheet_) {
            // The pointer is cleared first, so a nested refresh() finds no sheet to close twice.
            // Deletion is deferred because this can run inside the sheet's own rejected() signal,
            // by way of dismissSetup(). hide() does not emit rejected(), so closing from here does
            // not call the store back.
            auto* closing = std::exchange(sheet_, nullptr);
            closing->hide();
            closing->deleteLater();
        }
        return;
    }
    // An open sheet keeps the mode and snapshot it was made with; later changes in the store do
    // not replace what the user is filling in.
    if (sheet_)
        return;
    // Copied now, so that the link is handed over with the generation the sheet was opened on,
    // even if the store has since taken a newer snapshot.
    const QString generation = model_.snapshot()->generation;
    // The callback is stored outside the card, so it checks that the card still exists before
    // using its store.
    QPointer<NativeLinkBalanceView> self(this);
    sheet_ = new NativeLinkBalanceSetupView(
        *mode, *model_.snapshot(), client_, token_,
        [self, generation](const QUrl& url) {
            if (self)
                self->model_.openSetup(url, generation);
        },
        haptics_, this);
    connect(sheet_, &QDialog::rejected, this, [this] { model_.dismissSetup(); });
    // open() returns at once, so refresh() is not held up while the sheet is showing.
    sheet_->open();
}

} // namespace tessary

/*
 * Runs the editor page for one vault item: a scrolling form above a fixed save button, drawn from
 * a store that the page owns. The store's changed signal leads to render(), which reads the state
 * again and adjusts the widgets to it. Saving, reading the preset and checking card access go
 * through the list screen, while session signals wipe sensitive values or end the editing. The
 * page does not remove itself; it emits closeRequested and leaves the rest to its owner.
 */
#include "Tessary/features/vault/ui/VaultEditorPage.h"

#include "Tessary/features/vault/VaultListScreen.h"
#include "Tessary/features/vault/ui/NativeVaultContactPicker.h"
#include "Tessary/features/vault/ui/VaultEditorOptions.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignExitProtection.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/vault/NativeVaultPresetFields.h"
#include "Tessary/ui/miniapp/vault/VaultPalette.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/vault/NativeVaultCard.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tessary {

namespace {

// The name this page reports under to the exit guard. Updates and releases must use the same one.
constexpr const char* exitOwner = "vault.editor";

QLabel* editorCaption(const QString& text, QWidget* parent)
{
    return new MiniDesignLabel(text, MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), parent);
}

} // namespace

// model_ is bound to what ownedModel_ holds, so ownedModel_ has to stay declared before it in the
// class.
VaultEditorPage::VaultEditorPage(VaultListScreen& screen, std::optional<NativeVaultItem> existing,
                                 NativeVaultTemplate templ, QWidget* parent)
    : MiniAppPage(nullptr, parent), screen_(screen), session_(screen.session()),
      ownedModel_(screen.editor(std::move(existing), templ)), model_(*ownedModel_)
{
    // This is the page's title too: title() returns the accessible name.
    setAccessibleName(model_.navigationTitle());
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    formPage_ = new QWidget(this);
    stack_->addWidget(formPage_);
    auto* outer = flatColumn(formPage_, 0);

    auto* scroll = new QScrollArea(formPage_);
    scroll_ = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget(scroll);
    column_ = paddedColumn(form, {24, 12, 24, 24}, 24);
    loadingForm_ = editorCaption(QStringLiteral("Loading form…"), form);
    column_->addWidget(loadingForm_);
    // The fields get the draft through the first function and hand a whole edited item back
    // through the second, so they need no access to the store itself.
    presetFields_ = new NativeVaultPresetFields(
        KitBinding<NativeVaultItem>{[this] { return model_.draft(); },
                                    [this](const NativeVaultItem& d) { model_.setDraft(d); }},
        model_.presetID(), false, model_.existing().has_value(), form);
    column_->addWidget(presetFields_);
    // Save waits for valid values: what is wrong is said under the field.
    presetFields_->setNotes([this](const NativeVaultField& field) { return model_.problem(field); });
    // Settled once, at construction. A card has no more_ or options_, other items have no
    // scanButton_ or scanNoticeLabel_, and later code tests these pointers for null.
    if (model_.isCardDraft()) {
        scanButton_ = new QPushButton(QStringLiteral("Scan card"), form);
        setSymbolIcon(scanButton_, QStringLiteral("camera"), vaultAccentColor(), 15);
        scanButton_->setAccessibleName(QStringLiteral("Scan card"));
        scanButton_->setMinimumHeight(44);
        connect(scanButton_, &QPushButton::clicked, this, &VaultEditorPage::scanCard);
        column_->addWidget(scanButton_);
        scanNoticeLabel_ = editorCaption(QString(), form);
        scanNoticeLabel_->hide();
        column_->addWidget(scanNoticeLabel_);
    } else {
        more_ = new KitTextButton(QStringLiteral("▸ More options"), MiniDesignText::font(TextStyle::subheadline), 44, 0,
                                  form);
        more_->setAccessibleName(QStringLiteral("More options"));
        more_->setInk(vaultSecondaryTextColor());
        connect(more_, &QAbstractButton::clicked, this, &VaultEditorPage::toggleMoreOptions);
        column_->addWidget(more_);
        options_ = new VaultEditorOptions(
            model_, [this] { pickContact(); }, form);
        options_->hide();
        column_->addWidget(options_);
    }
    column_->addStretch(1);
    scroll->setWidget(new MiniDesignReadableWidth(form, MiniDesignPageLayout::form));
    makeSeeThrough(scroll);
    outer->addWidget(scroll, 1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(24, 14, 24, 10);
    save_ = new MiniDesignAction(
        QStringLiteral("Save to vault"), std::nullopt, MiniDesignActionKind::primary, false, vaultAccentColor(),
        Palette::background(), [this] { save(); }, formPage_);
    save_->setAccessibleName(QStringLiteral("Save to vault"));
    // The 48 is the bar's two side margins of 24 each, which also pad the form, so at full width
    // the button is as wide as the fields.
    save_->setMaximumWidth(tessary::maximumWidth(MiniDesignPageLayout::form) - 48);
    bar->addStretch(1);
    // With a stretch of 100 against 1 on each side, the button takes nearly all the width until it
    // reaches its maximum; the sides then share the rest and keep it centred.
    bar->addWidget(save_, 100);
    bar->addStretch(1);
    outer->addLayout(bar);
    // What a card still needs before Save can be pressed.
    saveHint_ = editorCaption(QString(), formPage_);
    saveHint_->setAlignment(Qt::AlignHCenter);
    if (model_.isCardDraft()) {
        // Its line stays when it goes, so Save does not move under the pointer.
        QSizePolicy policy = saveHint_->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        saveHint_->setSizePolicy(policy);
        saveHint_->setMinimumHeight(saveHint_->fontMetrics().lineSpacing());
    }
    saveHint_->hide();
    outer->addWidget(saveHint_);

    connect(&model_, &VaultEditorStore::changed, this, &VaultEditorPage::render);
    // A save starting or ending greys or frees the bar's Cancel.
    connect(&model_, &VaultEditorStore::changed, this, &VaultEditorPage::barChanged);
    connect(&model_, &VaultEditorStore::saved, this, &VaultEditorPage::saved);
    // Another token ends the editing at once, without asking about unsaved changes. The generation
    // handed to card checks is advanced first, which sets a check already started apart from the
    // current state.
    connect(&session_, &VaultSession::tokenChanged, this, [this] {
        cardCheck_.advance();
        wipeAndClose();
    });
    connect(&session_, &VaultSession::phaseChanged, this, [this] {
        // Going to the background ends a scan and wipes the values. The check below runs on each
        // phase change, so a card's access is asked for again on return as well.
        if (session_.phase() == ScenePhase::background) {
            closeScanner();
            model_.clearSensitiveValues();
        }
        checkCardAccess();
    });
    // Only the loss of the capability matters here. Whether access had been checked is read first
    // and kept: if it had, the page closes; if not, the values are wiped but the page stays open.
    connect(&session_, &VaultSession::cardCapabilityChanged, this, [this] {
        if (!model_.isCardDraft() || session_.cardCapability())
            return;
        const bool checked = model_.cardAccessChecked();
        model_.setCardAccess(checked, false);
        closeScanner();
        model_.clearSensitiveValues();
        if (checked)
            emit closeRequested();
    });
    // The first drawing, done once all the widgets that render() touches exist.
    render();
}

VaultEditorPage::~VaultEditorPage()
{
    // Once QWidget's own destructor runs, this class's hideEvent() is out of reach. Wiping and
    // releasing are therefore done here too, while the store still exists.
    cardCheck_.advance();
    model_.clearSensitiveValues();
    if (guard_)
        guard_->release(QString::fromLatin1(exitOwner));
}

std::optional<MiniAppBackPlace> VaultEditorPage::backPlace() const
{
    // In words: the mini app's own close mark stands just above it.
    return MiniAppBackPlace{.text = QStringLiteral("Cancel"),
                            .accessibleName = QStringLiteral("Cancel"),
                            .ink = vaultAccentColor(),
                            .enabled = canCancel()};
}

// Returns true in all three cases, also during a save, when nothing is done.
bool VaultEditorPage::takeBack()
{
    // Over the scanner the way back closes the scanner, with what it read, and nothing more.
    if (scanner_) {
        // If reject() leads to finished, closeScanner() has already run. The second call then
        // finds no scanner and merely clears the scan state again.
        scanner_->reject();
        // A scanner that had ended already hands nothing more: it goes all the same.
        closeScanner();
    } else if (canCancel()) {
        cancel();
    }
    return true;
}

void VaultEditorPage::showEvent(QShowEvent* event)
{
    MiniAppPage::showEvent(event);
    // A spontaneous event comes from the window system, such as a restored window. hideEvent()
    // skipped its counterpart, so there is nothing to set up again.
    if (event->spontaneous())
        return;
    if (!guard_)
        guard_ = MiniDesignExitProtection::find(this);
    if (guard_) {
        // Reported without comparing: hideEvent() released the entry, and reportExitGuard() would
        // skip a state equal to the last one sent.
        reportedDirty_ = model_.hasChanges();
        reportedBusy_ = model_.busy();
        guard_->update(QString::fromLatin1(exitOwner), reportedDirty_, reportedBusy_);
    }
    // The preset is asked for once per page. Without a client the flag stays false, so a later
    // show can still ask.
    if (presetAsked_ || !session_.services().client)
        return;
    presetAsked_ = true;
    screen_.readPreset(model_);
    checkCardAccess();
}

void VaultEditorPage::hideEvent(QHideEvent* event)
{
    MiniAppPage::hideEvent(event);
    // Hidden with its window (minimised), the editor has not been left.
    if (event->spontaneous())
        return;
    const bool untouched = !model_.hasChanges() && !model_.busy();
    // While the scanner covers the page, being hidden does not mean being left: the draft must
    // survive for the scan to fill it in.
    if (!scannerCoverActive_)
        model_.clearSensitiveValues();
    if (guard_)
        guard_->release(QString::fromLatin1(exitOwner));
    // Asked before the wipe, which leaves the draft different from the item.
    if (untouched && !scannerCoverActive_)
        emit leftUntouched();
}

// Called at the end of each render(), so it passes on only a changed pair of flags. A hidden page
// reports nothing, since its entry was released when it was hidden.
void VaultEditorPage::reportExitGuard()
{
    if (!guard_ || !isVisible() || (model_.hasChanges() == reportedDirty_ && model_.busy() == reportedBusy_))
        return;
    reportedDirty_ = model_.hasChanges();
    reportedBusy_ = model_.busy();
    guard_->update(QString::fromLatin1(exitOwner), reportedDirty_, reportedBusy_);
}

void VaultEditorPage::wipeAndClose()
{
    // Closing the scanner ends the scan session first, so a late outcome cannot put card values
    // into the wiped draft.
    closeScanner();
    model_.clearSensitiveValues();
    emit closeRequested();
}

void VaultEditorPage::checkCardAccess()
{
    cardCheck_.advance();
    if (!model_.isCardDraft() || !screen_.canCheckCards())
        return;
    // Access counts as neither checked nor granted until the answer arrives, which keeps the card
    // form disabled in the meantime. A refusal wipes the draft and closes the page.
    model_.setCardAccess(false, false);
    screen_.checkCards(this, cardCheck_, [this](bool allowed) {
        model_.setCardAccess(true, allowed);
        if (!allowed)
            wipeAndClose();
    });
}

void VaultEditorPage::scanCard()
{
    // Refuses a second scan while one is running, and a scan before access is granted or while the
    // page is hidden.
    if (!model_.cardAccessGranted() || scanSession_ || !isVisible())
        return;
    // Set before the sheet opens, so that a hideEvent() caused by opening it does not wipe the
    // draft.
    scannerCoverActive_ = true;
    const NativeVaultCardScanSession session;
    scanSession_ = session;
    const QUuid id = session.id;
    // The outcome may arrive late. The QPointer covers a page that is gone, and the id lets
    // handleScanOutcome() recognise a scan that is over.
    scanner_ = new NativeVaultCardScanner(
        [view = QPointer<VaultEditorPage>(this), id](const ScanOutcome& outcome) {
            if (view)
                view->handleScanOutcome(outcome, id);
        },
        session_.services().scanner, this);
    // However the sheet goes (its way out, Escape), the card is back.
    connect(scanner_, &QDialog::finished, this, &VaultEditorPage::closeScanner);
    scanner_->open();
    // A scan that cannot start (no camera) has ended as the sheet opened, and the sheet is gone.
    if (scanner_)
        scanner_->setFocus();
}

void VaultEditorPage::handleScanOutcome(const ScanOutcome& outcome, const QUuid& session)
{
    // Takes an outcome only from the running scan. If scan A was closed and scan B is open, a late
    // result of A has the wrong id and is dropped.
    if (!scanSession_ || scanSession_->id != session)
        return;
    // With the session inactive or access withdrawn the result is discarded, but the scanner still
    // closes below.
    if (session_.active() && model_.cardAccessGranted()) {
        NativeVaultItem draft = model_.draft();
        // apply() fills a copy, which then replaces the draft as a whole. If the scanner is
        // already gone, an empty Reading stands in for its own.
        scanNotice_ = NativeVaultCardScanner::apply(outcome, draft,
                                                    scanner_ ? scanner_->reading() : NativeVaultCardScanner::Reading{});
        model_.setDraft(std::move(draft));
        presetFields_->refresh();
    }
    closeScanner();
    // scanNotice_ belongs to the page and not to the store, so render() is called here to show it.
    render();
}

// Can be called at any time, also with no scanner open. Resetting the session comes first, so
// outcomes still to come are ignored.
void VaultEditorPage::closeScanner()
{
    scanSession_.reset();
    if (scanner_) {
        QWidget* sheet = scanner_;
        // Cleared before the sheet is hidden, so a nested call does not handle the same sheet
        // twice.
        scanner_ = nullptr;
        // Back on the card's fields, where the scan put its values.
        scroll_->verticalScrollBar()->setValue(0);
        if (scanButton_)
            scanButton_->setFocus();
        sheet->hide();
        // Outcomes arrive from inside the scanner: it goes once they have returned.
        sheet->deleteLater();
    }
    // Cleared last, so hiding and focus changes above still count as part of the scan.
    scannerCoverActive_ = false;
}

void VaultEditorPage::toggleMoreOptions()
{
    // more_ and options_ are made together, so this one test covers both.
    if (!more_)
        return;
    moreOpen_ = !moreOpen_;
    more_->setText((moreOpen_ ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + QStringLiteral("More options"));
    options_->setVisible(moreOpen_);
}

void VaultEditorPage::pickContact()
{
    // picker_ turns null by itself when the closed picker is deleted, and that is what allows the
    // next one to open.
    if (picker_ || !isVisible())
        return;
    auto* picker = new NativeVaultContactPicker(
        screen_, model_.draft().contact_id,
        [this](const NativeContact& contact) { model_.linkContact(contact.id, contact.name()); }, this);
    picker_ = picker;
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->open();
}

void VaultEditorPage::render()
{
    loadingForm_->setVisible(model_.loadingPreset());
    presetFields_->setVisible(!model_.loadingPreset());
    presetFields_->refresh();
    if (options_)
        options_->refresh();
    // A card can be edited only after access is granted; other items just wait for a running save.
    const bool formEnabled = !model_.busy() && (!model_.isCardDraft() || model_.cardAccessGranted());
    presetFields_->setEnabled(formEnabled);
    if (options_)
        options_->setEnabled(formEnabled);
    if (more_)
        more_->setEnabled(formEnabled);
    if (scanButton_)
        scanButton_->setEnabled(formEnabled);
    if (scanNoticeLabel_) {
        scanNoticeLabel_->setVisible(scanNotice_.has_value());
        scanNoticeLabel_->setText(scanNotice_.value_or(QString()));
    }
    const QString shown = model_.error() ? model_.noticeTitle() + u'\n' + *model_.error() : QString();
    // The notice is made anew only when its title or message changes, so it stays in place while
    // the user types.
    if (shown != noticeShown_) {
        noticeShown_ = shown;
        delete notice_;
        notice_ = nullptr;
        if (model_.error()) {
            notice_ = new MiniDesignNotice(model_.noticeTitle(), *model_.error(),
                                           QStringLiteral("exclamationmark.circle"), column_->parentWidget());
            // The last item of the column is the stretch. With four widgets and the stretch,
            // count() is 5 and the notice goes in at index 4, right below the widgets.
            column_->insertWidget(column_->count() - 1, notice_);
        }
    }
    save_->setBusy(model_.busy());
    save_->setEnabled(!model_.saveDisabled());
    // A hint appears only where missing card details can be the reason that Save is disabled, so
    // not during loading or while the store is uncertain.
    const std::optional<QString> hint =
        model_.isCardDraft() && model_.saveDisabled() && !model_.loadingPreset() && !model_.uncertain()
            ? NativeVaultCard::missing(model_.draft())
            : std::nullopt;
    saveHint_->setText(hint.value_or(QString()));
    saveHint_->setAccessibleName(hint.value_or(QString()));
    saveHint_->setVisible(hint.has_value());
    reportExitGuard();
}

// Nothing is returned here: success comes back as the store's saved signal, which the page passes
// on, and an error is drawn by render().
void VaultEditorPage::save()
{
    screen_.save(model_);
}

// Does not look at a running save itself; takeBack() asks canCancel() first.
void VaultEditorPage::cancel()
{
    if (!model_.hasChanges()) {
        emit closeRequested();
        return;
    }
    auto* alert = new KitAlert(QStringLiteral("Discard unsaved changes?"), QString(), this);
    QAbstractButton* discard = alert->addButton(QStringLiteral("Discard changes"), KitAlert::Role::destructive);
    alert->addButton(QStringLiteral("Keep editing"), KitAlert::Role::cancel);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QDialog::finished, this, [this, alert, discard] {
        // Only the discard button closes the editor. Dismissing the alert in another way counts as
        // keeping the edits.
        if (alert->clickedButton() == discard)
            emit closeRequested();
    });
    alert->open();
}

} // namespace tessary

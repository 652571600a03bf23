/*
 * Builds the two steps of the identifier sheet and keeps them in line with the store. Input
 * travels one way: the field, the code boxes and the buttons call the store, which answers with
 * changed(), and sync() then copies its state back into the widgets. The constructor creates every
 * widget before it connects signals and runs sync() last, since sync() uses the widgets without
 * null checks. The view moves between steps only when the store's step changes, and it does not
 * close itself: Cancel and the store's finished signal both leave as closeRequested().
 */
#include "Tessary/features/profile/ui/AddIdentifierView.h"

#include "Tessary/features/profile/AddIdentifierStore.h"
#include "Tessary/features/profile/ProfileStyle.h"
#include "Tessary/ui/kit/KitSurface.h"
#include "Tessary/ui/kit/ConsentTextViews.h"
#include "Tessary/ui/kit/BoxedFieldLook.h"
#include "Tessary/ui/kit/KeyboardSwitchingTextField.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitSheet.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/OTPInputView.h"
#include "Tessary/ui/kit/PrimaryCTAButtonStyle.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessary {

namespace S = ProfileStyle;

namespace {

QFont serif(double points)
{
    QFont font = MiniDesignText::systemFont(points, QFont::Bold);
    font.setFamilies({QStringLiteral("serif")});
    // The hint makes Qt look for another serif face when no font matches the family name.
    font.setStyleHint(QFont::Serif);
    return font;
}

// A text button in the accent, dimmed to the tertiary ink while it can't be pressed.
KitTextButton* plainButton(const QString& title, double points, QMargins padding, QWidget* parent)
{
    auto* button = new KitTextButton(title, MiniDesignText::systemFont(points, QFont::Normal), 0, 0, parent);
    button->setInk(Palette::accent(), Palette::tertiaryText());
    button->setPadding(padding);
    button->setAlignment(Qt::AlignCenter);
    return button;
}

// The sheet's background: the painted canvas.
void paintSheetCanvas(QPainter& painter, const QRect& rect)
{
    WatercolorCanvas::paint(painter, rect, false, Theme::traits());
}

} // namespace

// The titles, the subtitle, the field label and the placeholder are read from the store once,
// here. sync() does not refresh them, so a later change of these in the store would not show.
AddIdentifierView::AddIdentifierView(AddIdentifierStore* store, QWidget* parent) : QWidget(parent), model_(store)
{
    // As a child the store is destroyed with the view. It must not be shared with a second view,
    // which would take it over and leave this one with a pointer it no longer controls.
    model_->setParent(this);
    const IdentifierType type = model_->type();
    setWindowTitle(model_->navigationTitle());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* canvas = new KitSurface(paintSheetCanvas, this, {});
    outer->addWidget(canvas);
    auto* page = flatColumn(canvas, 0);

    // The sheet's bar, with "Cancel" at its leading edge.
    auto* bar = new KitSheetBar(canvas);
    bar->titleView()->setText(model_->navigationTitle());
    cancel_ = bar->wayOut();
    page->addWidget(bar);

    // sync() selects the page by index, so the order of the addWidget() calls matters: the
    // identifier step has to come first (0) and the code step second (1).
    steps_ = new QStackedWidget(canvas);
    page->addWidget(steps_, 1);

    // The identifier step.
    auto* enter = new QWidget(steps_);
    auto* enterLayout = paddedColumn(enter, {0, 0, 0, 8}, 0);
    // Made without a widget because it is nested through addLayout() below, which hands it to the
    // page's own layout.
    auto* head = paddedColumn(nullptr, {S::pageInset, 16, S::pageInset, 24}, 8);
    head->addWidget(new MiniDesignLabel(model_->title(), serif(S::sheetTitlePoints), Palette::primaryText(), enter));
    auto* subtitle = new MiniDesignLabel(model_->subtitle(), MiniDesignText::systemFont(14, QFont::Normal),
                                         Palette::secondaryText(), enter);
    subtitle->setWordWrap(true);
    subtitle->setExtraLineSpacing(2);
    head->addWidget(subtitle);
    enterLayout->addLayout(head);
    auto* fieldBlock = paddedColumn(nullptr, {S::pageInset, 0, S::pageInset, 0}, 6);
    fieldBlock->addWidget(new MiniDesignLabel(model_->fieldLabel(),
                                              MiniDesignText::systemFont(S::captionPoints, QFont::Medium),
                                              Palette::secondaryText(), enter));
    field_ = new KeyboardSwitchingTextField(model_->placeholder(), enter);
    field_->setFont(MiniDesignText::systemFont(S::bodyPoints, QFont::Normal));
    field_->setMinimumHeight(48);
    // The hints steer input methods such as on-screen keyboards; they do not filter what is typed
    // on a hardware keyboard or pasted, so the store has to expect other characters too.
    field_->setInputMethodHints(type == IdentifierType::phone ? Qt::ImhDialableCharactersOnly
                                                              : Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    fieldBlock->addWidget(field_);
    if (type == IdentifierType::phone)
        fieldBlock->addWidget(new MiniDesignLabel(
            QStringLiteral("Outside the US or Canada, include + and your country code."),
            MiniDesignText::systemFont(S::captionPoints, QFont::Normal), Palette::secondaryText(), enter));
    enterLayout->addLayout(fieldBlock);
    identifierError_ = new MiniDesignLabel(QString(), MiniDesignText::systemFont(S::captionPoints, QFont::Normal),
                                           Palette::destructive(), enter);
    identifierError_->setWordWrap(true);
    identifierError_->setContentsMargins(S::pageInset, 8, S::pageInset, 0);
    enterLayout->addWidget(identifierError_);
    // Created for both kinds of identifier; sync() shows it only when the store's consentVisible()
    // says so.
    consent_ = new PhoneSMSConsentText(enter);
    consent_->setContentsMargins(S::pageInset, 12, S::pageInset, 0);
    enterLayout->addWidget(consent_);
    // Takes up the spare height, which keeps the button at the bottom of the sheet.
    enterLayout->addStretch(1);
    send_ = new PrimaryCTAButton(QStringLiteral("Send Code"), enter);
    auto* sendRow = new QHBoxLayout;
    sendRow->setContentsMargins(S::pageInset, 0, S::pageInset, 0);
    sendRow->addWidget(send_);
    enterLayout->addLayout(sendRow);
    steps_->addWidget(enter);

    // The code step.
    auto* verifyStep = new QWidget(steps_);
    auto* verifyLayout = flatColumn(verifyStep, 0);
    auto* codeHead = new QVBoxLayout;
    codeHead->setContentsMargins(S::pageInset, 8, S::pageInset, 0);
    codeTitle_ =
        new MiniDesignLabel(model_->codeTitle(), serif(S::codeTitlePoints), Palette::primaryText(), verifyStep);
    codeHead->addWidget(codeTitle_);
    // Starts empty, unlike the title above, because sync() sets this text again on each change of
    // the store.
    codeSubtitle_ = new MiniDesignLabel(QString(), MiniDesignText::systemFont(15, QFont::Normal),
                                        Palette::secondaryText(), verifyStep);
    codeSubtitle_->setWordWrap(true);
    codeSubtitle_->setExtraLineSpacing(2);
    codeHead->addWidget(codeSubtitle_);
    verifyLayout->addLayout(codeHead);
    // This stretch and the equal one after the code block share the spare height, so the block
    // sits midway between the heading and the Verify button.
    verifyLayout->addStretch(1);
    auto* codeBlock = paddedColumn(nullptr, {S::pageInset, 0, S::pageInset, 0}, 12);
    code_ = new OTPInputView(oneTimeCodeLength, verifyStep);
    codeBlock->addWidget(code_);
    codeError_ = new MiniDesignLabel(QString(), MiniDesignText::systemFont(S::captionPoints, QFont::Normal),
                                     Palette::destructive(), verifyStep);
    codeError_->setAlignment(Qt::AlignHCenter);
    codeError_->setWordWrap(true);
    codeBlock->addWidget(codeError_);
    resendMessage_ = new MiniDesignLabel(QString(), MiniDesignText::systemFont(S::captionPoints, QFont::Normal),
                                         Palette::secondaryText(), verifyStep);
    resendMessage_->setAlignment(Qt::AlignHCenter);
    resendMessage_->setWordWrap(true);
    codeBlock->addWidget(resendMessage_);
    verifyLayout->addLayout(codeBlock);
    verifyLayout->addStretch(1);
    verify_ = new PrimaryCTAButton(QStringLiteral("Verify"), verifyStep);
    auto* verifyRow = new QHBoxLayout;
    verifyRow->setContentsMargins(S::pageInset, 0, S::pageInset, 8);
    verifyRow->addWidget(verify_);
    verifyLayout->addLayout(verifyRow);
    resend_ = plainButton(QString(), 15, QMargins(0, 12, 0, 16), verifyStep);
    // Fills the width but keeps the height of its hint.
    resend_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    verifyLayout->addWidget(resend_);
    steps_->addWidget(verifyStep);

    connect(cancel_, &QAbstractButton::clicked, this, &AddIdentifierView::closeRequested);
    // textChanged also fires for changes made by code. sync() does not write the field's text, so
    // no loop arises between the field and the store.
    connect(field_, &QLineEdit::textChanged, model_, &AddIdentifierStore::setIdentifier);
    connect(field_, &KeyboardSwitchingTextField::focusChanged, model_, &AddIdentifierStore::fieldFocusChanged);
    // The flag tells the store where the request came from: false for a submit in the field, true
    // for the button. sendEnabled() disables only the button here, so a submit can reach
    // sendCode() while the button is off.
    connect(field_, &KeyboardSwitchingTextField::submitted, model_, [this] { model_->sendCode(false); });
    connect(send_, &QPushButton::clicked, model_, [this] { model_->sendCode(true); });
    connect(code_, &OTPInputView::codeChanged, model_, &AddIdentifierStore::setCode);
    connect(verify_, &QPushButton::clicked, model_, &AddIdentifierStore::confirmCode);
    connect(resend_, &QAbstractButton::clicked, model_, &AddIdentifierStore::resendCode);
    connect(model_, &AddIdentifierStore::finished, this, &AddIdentifierView::closeRequested);
    connect(model_, &AddIdentifierStore::changed, this, &AddIdentifierView::sync);
    // Nothing has been copied from the store yet, so this first run fills the empty labels and
    // hides the error lines that do not apply.
    sync();
}

// Null before the first alert, and again once a closed alert has been deleted.
KitAlert* AddIdentifierView::alert() const
{
    return alert_;
}

// Copies the whole state each time instead of tracking differences, so it can run any number of
// times. Only the alert at the end needs a guard against repetition.
void AddIdentifierView::sync()
{
    const bool verifying = model_->step() == AddIdentifierStore::Step::verifyCode;
    steps_->setCurrentIndex(verifying ? 1 : 0);
    const auto error = model_->errorText();
    BoxedFieldLook{.fill = Palette::background(),
                   .outline = error ? Palette::destructive() : Palette::separator(),
                   .text = Palette::primaryText()}
        .applyTo(*field_);
    // Locks the identifier while its code is being entered; going back to the first step unlocks
    // it.
    field_->setReadOnly(verifying);
    // One error text serves both steps, and the step decides which label shows it. With an error
    // during the code step, both labels hold the text, but this one is hidden and codeError_ is
    // visible.
    identifierError_->setVisible(!verifying && error.has_value());
    identifierError_->setText(error.value_or(QString()));
    consent_->setVisible(model_->consentVisible());
    send_->setEnabled(model_->sendEnabled());
    send_->setBusy(model_->isLoading());

    codeSubtitle_->setText(model_->codeSubtitle());
    codeError_->setVisible(verifying && error.has_value());
    codeError_->setText(error.value_or(QString()));
    // Needs no check of the step: the label sits on the code page, which the stack hides during
    // the identifier step.
    resendMessage_->setVisible(model_->resendMessage().has_value());
    resendMessage_->setText(model_->resendMessage().value_or(QString()));
    verify_->setEnabled(model_->verifyEnabled());
    verify_->setBusy(model_->isLoading());
    // The caption is refreshed nowhere else, so a change in the cooldown appears only once the
    // store emits changed().
    resend_->setText(model_->cooldown().cooldown().label());
    resend_->setEnabled(model_->resendEnabled());

    // The store may emit changed() several times while the alert is up; the check of alert_ keeps
    // a second one from opening on top.
    if (model_->showPhoneValidationAlert() && !alert_) {
        alert_ = new KitAlert(QString::fromLatin1(AddIdentifierStore::validationMessage), QString(), this);
        // Deletion happens later, through the event loop, so alert_ is still set while `finished`
        // is delivered. A sync() that runs from dismissAlert() therefore opens no new alert.
        // Afterwards the QPointer clears itself and the next alert can be made.
        alert_->setAttribute(Qt::WA_DeleteOnClose);
        alert_->addButton(QStringLiteral("OK"), KitAlert::Role::cancel);
        // `finished` comes however the dialog is dismissed, by the button or by Escape, so the
        // store hears of it in either case.
        connect(alert_, &QDialog::finished, model_, &AddIdentifierStore::dismissAlert);
        // open() returns at once, unlike exec(), so no nested event loop runs inside sync().
        alert_->open();
    }
}

} // namespace tessary

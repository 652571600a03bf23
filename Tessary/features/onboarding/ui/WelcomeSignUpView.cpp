/*
 * Builds the sign-up page from a brand block, a phone form and a Continue bar, and connects it to
 * its store. Text, focus and submit go from the field to the store; the store's changed signal
 * runs sync, which redraws the field, message, consent, button and alert from the store's getters.
 * Separately, the first show fades the three blocks in through opacity effects that are removed
 * when the animation ends. The store becomes a child of the view.
 */
#include "Tessary/features/onboarding/ui/WelcomeSignUpView.h"

#include "Tessary/features/onboarding/OnboardingStyle.h"
#include "Tessary/features/onboarding/WelcomeSignUpStore.h"
#include "Tessary/features/onboarding/ui/AppIconMark.h"
#include "Tessary/features/onboarding/ui/OnboardingScrollLayout.h"
#include "Tessary/ui/kit/ConsentTextViews.h"
#include "Tessary/ui/kit/BoxedFieldLook.h"
#include "Tessary/ui/kit/KeyboardSwitchingTextField.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tessary {

namespace S = OnboardingStyle;

WelcomeSignUpView::WelcomeSignUpView(WelcomeSignUpStore* store, QWidget* parent) : QWidget(parent), model_(store)
{
    model_->setParent(this);

    auto* content = new QWidget;
    auto* column = flatColumn(content, 0);
    column->addSpacing(S::topSpace);
    // This stretch and the one between brand and form share the spare height equally. None follows
    // the form, so it sits at the bottom, next to the bar.
    column->addStretch(1);

    brand_ = new QWidget(content);
    auto* brand = flatColumn(brand_, S::brandSpacing);
    brand->addWidget(new AppIconMark(S::iconMark, S::iconMarkRadius, brand_), 0, Qt::AlignHCenter);
    QFont name = MiniDesignText::systemFont(S::brandPoints, QFont::DemiBold);
    // Replaces the system font's family but keeps its size and weight; the style hint guides the
    // fallback when no family of that name exists.
    name.setFamilies({QStringLiteral("serif")});
    name.setStyleHint(QFont::Serif);
    auto* brandName = new MiniDesignLabel(QStringLiteral("Quibb"), name, Palette::accent(), brand_);
    brandName->setAlignment(Qt::AlignHCenter);
    brand->addWidget(brandName);
    auto* tagline = new MiniDesignLabel(QStringLiteral("Your personal assistant."),
                                        MiniDesignText::font(TextStyle::body), Palette::secondaryText(), brand_);
    tagline->setAlignment(Qt::AlignHCenter);
    tagline->setWordWrap(true);
    tagline->setExtraLineSpacing(2);
    brand->addWidget(tagline);
    column->addWidget(brand_);

    column->addSpacing(S::brandFormSpace);
    column->addStretch(1);

    form_ = new QWidget(content);
    auto* form = paddedColumn(form_, {S::pageInset, 0, S::pageInset, 16}, S::formSpacing);
    auto* fieldBlock = new QVBoxLayout;
    fieldBlock->setSpacing(S::fieldSpacing);
    fieldBlock->addWidget(new MiniDesignLabel(QStringLiteral("Phone number"),
                                              MiniDesignText::font(TextStyle::footnote, QFont::Medium),
                                              Palette::secondaryText(), form_));
    field_ = new KeyboardSwitchingTextField(QStringLiteral("(555) 123-4567"), form_);
    field_->setFixedHeight(S::fieldHeight);
    // Only a hint for input methods such as on-screen keyboards; whether the text is a phone
    // number is decided by the store.
    field_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    fieldBlock->addWidget(field_);
    auto* hint = new MiniDesignLabel(QStringLiteral("Outside the US or Canada, include + and your country code."),
                                     MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), form_);
    hint->setWordWrap(true);
    fieldBlock->addWidget(hint);
    form->addLayout(fieldBlock);
    message_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::footnote), Palette::destructive(), form_);
    message_->setWordWrap(true);
    form->addWidget(message_);
    consent_ = new QWidget(form_);
    auto* consent = paddedColumn(consent_, {0, 4, 0, 0}, 8);
    consent->addWidget(new PhoneSMSConsentText(consent_));
    consent->addWidget(new SignUpLegalLinksText(consent_));
    form->addWidget(consent_);
    column->addWidget(form_);
    // The line under the field and the consent come and go as the user types; their room stays, so
    // nothing on the page moves under the user's eyes.
    for (QWidget* changing : {static_cast<QWidget*>(message_), consent_}) {
        QSizePolicy policy = changing->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        changing->setSizePolicy(policy);
    }

    bar_ = new QWidget;
    auto* bar = new QVBoxLayout(bar_);
    bar->setContentsMargins(S::pageInset, 0, S::pageInset, 0);
    // Shared by the Continue callback and the submit handler, which both do nothing once the store
    // is gone.
    QPointer<WelcomeSignUpStore> model(model_);
    continue_ = new MiniDesignAction(
        QStringLiteral("Continue"), std::nullopt, MiniDesignActionKind::primary, false, std::nullopt, std::nullopt,
        [model] {
            if (model)
                model->sendCode(true);
        },
        bar_);
    bar->addWidget(continue_);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new OnboardingScrollLayout(content, bar_, this));

    connect(field_, &QLineEdit::textChanged, model_, &WelcomeSignUpStore::setIdentifier);
    connect(field_, &KeyboardSwitchingTextField::focusChanged, model_, &WelcomeSignUpStore::setIdentifierFocused);
    connect(field_, &KeyboardSwitchingTextField::submitted, model_, [model] {
        if (model)
            model->sendCode(false);
    });
    // Connected before the first sync and before any typing, so no change of the store is missed.
    connect(model_, &WelcomeSignUpStore::changed, this, &WelcomeSignUpView::sync);

    entrance_.setStartValue(0.0);
    entrance_.setEndValue(1.0);
    entrance_.setDuration(S::entranceMs);
    entrance_.setEasingCurve(QEasingCurve::OutCubic);
    // One animation drives all three fades, so the blocks appear in step. Before the first show
    // the list is empty and there is nothing to update.
    connect(&entrance_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        for (QGraphicsOpacityEffect* fade : std::as_const(entranceFades_))
            fade->setOpacity(value.toDouble());
    });
    // Removing an effect from its widget also deletes it, so the list must be cleared here too or
    // it would keep dangling pointers. Afterwards the blocks are painted directly again, without
    // the cost of an effect.
    connect(&entrance_, &QVariantAnimation::finished, this, [this] {
        for (QWidget* part : {brand_, form_, bar_})
            part->setGraphicsEffect(nullptr);
        entranceFades_.clear();
    });
    sync();
}

void WelcomeSignUpView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show from the window system, such as a restore, neither moves the focus nor starts the
    // entrance.
    if (event->spontaneous())
        return;
    // Each time the screen comes on screen the field takes the focus.
    field_->setFocused(true);
    // The brand, the form and its button fade in once; with reduced motion they are simply there.
    if (!entered_) {
        // Set even when motion is reduced, so turning that setting off later does not bring a late
        // fade on a return to this screen.
        entered_ = true;
        if (!Theme::traits().reduceMotion) {
            for (QWidget* part : {brand_, form_, bar_}) {
                auto* fade = new QGraphicsOpacityEffect(part);
                // Made transparent before the animation starts, so the blocks are not seen at full
                // strength for a moment first.
                fade->setOpacity(0.0);
                part->setGraphicsEffect(fade);
                entranceFades_.append(fade);
            }
            entrance_.start();
        }
    }
}

// Copies the store's state into the widgets. It runs on every changed, which includes each edit of
// the text, so each step must be harmless when repeated.
void WelcomeSignUpView::sync()
{
    const auto border = model_->border();
    const DynamicColour outline = border == WelcomeSignUpStore::Border::destructive ? Palette::destructive()
                                  : border == WelcomeSignUpStore::Border::accent    ? Palette::accent()
                                                                                    : Palette::controlOutline();
    // The border state is the only part of this look that varies between calls; fill, radius and
    // text colour are the same each time.
    BoxedFieldLook{
        .fill = Palette::surface(), .outline = outline, .radius = S::fieldRadius, .text = Palette::primaryText()}
        .applyTo(*field_);
    const auto text = model_->messageText();
    // Hiding the line leaves its space in place because of the size policy set in the constructor;
    // the consent block behaves the same way.
    message_->setVisible(text.has_value());
    message_->setText(text.value_or(QString()));
    consent_->setVisible(model_->consentVisible());
    continue_->setBusy(model_->isLoading());
    // Continue is off for empty input and during a request, but stays on for a wrong number, so
    // that the tap can explain what is wrong.
    continue_->setEnabled(model_->continueEnabled());

    // The flag stays true until the alert is dismissed, and other changes may call sync meanwhile.
    // The check on alert_ keeps those calls from opening a second one.
    if (model_->showPhoneValidationAlert() && !alert_) {
        alert_ = new KitAlert(QString::fromLatin1(WelcomeSignUpStore::validationMessage), QString(), this);
        alert_->setAttribute(Qt::WA_DeleteOnClose);
        alert_->addButton(QStringLiteral("OK"), KitAlert::Role::cancel);
        // dismissAlert lowers the flag before it emits changed, so the sync that follows does not
        // open the alert again.
        connect(alert_, &QDialog::finished, model_, &WelcomeSignUpStore::dismissAlert);
        // Returns at once instead of waiting for the answer, so sync and the signal that called it
        // can finish.
        alert_->open();
    }
}

} // namespace tessary

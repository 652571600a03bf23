/*
 * Builds the code entry screen and ties it to its store in both directions. Typed digits, Verify
 * and the resend button call the store; the store answers with changed, and sync then copies its
 * whole state into the widgets. The widgets decide nothing themselves, so a new piece of state has
 * to be shown in sync. The store becomes a child of the view and is told each time the application
 * shows the screen.
 */
#include "Tessary/features/onboarding/ui/VerifyCodeView.h"

#include "Tessary/features/onboarding/OnboardingStyle.h"
#include "Tessary/features/onboarding/VerifyCodeStore.h"
#include "Tessary/features/onboarding/ui/OnboardingScrollLayout.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/OTPInputView.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tessary {

namespace S = OnboardingStyle;

VerifyCodeView::VerifyCodeView(VerifyCodeStore* store, QWidget* parent) : QWidget(parent), model_(store)
{
    model_->setParent(this);

    auto* content = new QWidget;
    auto* column = flatColumn(content, 0);

    // Made without a parent; addLayout below hands it to the column, as it does with the code
    // block.
    auto* header = paddedColumn(nullptr, {S::pageInset, 8, S::pageInset, 0}, 8);
    QFont title = MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold);
    header->addWidget(new MiniDesignLabel(VerifyCodeStore::title(), title, Palette::primaryText(), content));
    subtitle_ = new MiniDesignLabel(model_->subtitle(), MiniDesignText::font(TextStyle::subheadline),
                                    Palette::secondaryText(), content);
    subtitle_->setWordWrap(true);
    subtitle_->setExtraLineSpacing(2);
    header->addWidget(subtitle_);
    column->addLayout(header);

    column->addSpacing(S::codeBlockSpace);
    // Paired with the stretch after the block, this centres the code field and its messages in the
    // height left under the header.
    column->addStretch(1);
    auto* block = paddedColumn(nullptr, {S::pageInset, 0, S::pageInset, 0}, 12);
    field_ = new OTPInputView(oneTimeCodeLength, content);
    block->addWidget(field_);
    error_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::footnote), Palette::destructive(), content);
    error_->setAlignment(Qt::AlignHCenter);
    error_->setWordWrap(true);
    block->addWidget(error_);
    resendMessage_ =
        new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), content);
    resendMessage_->setAlignment(Qt::AlignHCenter);
    resendMessage_->setWordWrap(true);
    block->addWidget(resendMessage_);
    column->addLayout(block);
    column->addSpacing(S::codeBlockSpace);
    column->addStretch(1);

    auto* bar = new QWidget;
    auto* barLayout = flatColumn(bar, 0);
    // The Verify callback is not a Qt connection, so it needs its own check that the store still
    // exists.
    QPointer<VerifyCodeStore> model(model_);
    verify_ = new MiniDesignAction(
        QStringLiteral("Verify"), std::nullopt, MiniDesignActionKind::primary, false, std::nullopt, std::nullopt,
        [model] {
            if (model)
                model->submitCode();
        },
        bar);
    auto* verifyRow = new QVBoxLayout;
    verifyRow->setContentsMargins(S::pageInset, 0, S::pageInset, 0);
    verifyRow->addWidget(verify_);
    barLayout->addLayout(verifyRow);
    resend_ = new KitTextButton(QString(), MiniDesignText::font(TextStyle::subheadline), 0, 0, bar);
    resend_->setInk(Palette::accent(), Palette::tertiaryText());
    resend_->setPadding(QMargins(0, 12, 0, 16));
    resend_->setAlignment(Qt::AlignCenter);
    resend_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    barLayout->addWidget(resend_);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new OnboardingScrollLayout(content, bar, this));

    connect(field_, &OTPInputView::codeChanged, model_, &VerifyCodeStore::setCode);
    connect(resend_, &KitTextButton::clicked, model_, &VerifyCodeStore::resendCode);
    connect(model_, &VerifyCodeStore::changed, this, &VerifyCodeView::sync);
    // The error, resend and button states are still blank here, and changed may not come until the
    // user acts, so the first fill is done by hand.
    sync();
}

void VerifyCodeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shows that come from the window system are skipped, so restoring a minimised window does not
    // count as a new appearance.
    if (!event->spontaneous())
        model_->appeared();
}

void VerifyCodeView::sync()
{
    subtitle_->setText(model_->subtitle());
    // Typing comes back here through codeChanged, setCode and changed. The codes are then equal
    // and the field is left alone; it is rewritten only when the store holds a different code.
    if (field_->code() != model_->code())
        field_->setCode(model_->code());
    const auto error = model_->errorText();
    // A hidden label takes no room in the layout, so the block closes up when there is no error;
    // the resend message works the same way.
    error_->setVisible(error.has_value());
    error_->setText(error.value_or(QString()));
    resendMessage_->setVisible(model_->resendMessage().has_value());
    resendMessage_->setText(model_->resendMessage().value_or(QString()));
    verify_->setBusy(model_->isLoading());
    verify_->setEnabled(model_->verifyEnabled());
    const bool resendEnabled = model_->resendEnabled();
    // The label and the enabled state are both taken from the store in the same pass, so the
    // button's text and its response to a tap change together.
    resend_->setText(model_->cooldown().cooldown().label());
    resend_->setEnabled(resendEnabled);
}

} // namespace tessary

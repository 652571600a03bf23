/*
 * Runs a trial of one dictation style, from edited inputs to an output, an error or the consent
 * question. Inputs and model changes lead to reset(), and preview() calls it too, so a new attempt
 * starts with no old output or question.
 */
#include "Tessary/features/dictation/QuilletTryStyles.h"

#include "Tessary/features/dictation/QuilletModel.h"
#include "TessaryCore/base/TextCount.h"

namespace tessary {

namespace {

std::optional<QString> tokenOf(const QuilletModel* model)
{
    if (!model || !model->account())
        return std::nullopt;
    return model->account()->token;
}

} // namespace

QuilletTryStyles::QuilletTryStyles(QuilletModel* model, QObject* parent)
    : ChangeNotifier(parent), model_(model), text_(DictationStyle::demoInput)
{
    token_ = tokenOf(model);
    hadConsent_ = model && model->hasVoiceConsent();
    if (model)
        connect(model, &QuilletModel::changed, this, &QuilletTryStyles::modelChanged);
}

QuilletTryStyles::~QuilletTryStyles() = default;

void QuilletTryStyles::modelChanged()
{
    const std::optional<QString> token = tokenOf(model_);
    const bool consent = model_ && model_->hasVoiceConsent();
    // A missing account compares as nullopt, so signing in or out clears the text just as a change
    // of token does.
    if (token != token_) {
        token_ = token;
        reset();
        text_.clear();
        emit changed();
    }
    if (consent != hadConsent_) {
        hadConsent_ = consent;
        if (!consent)
            reset();
    }
    // Sent even if token and consent are unchanged, because styles() and previewEnabled() read the
    // model directly.
    emit changed();
}

void QuilletTryStyles::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    reset();
}

void QuilletTryStyles::setStyle(const DictationStyle& style)
{
    if (style == style_)
        return;
    style_ = style;
    reset();
}

std::vector<DictationStyle> QuilletTryStyles::styles() const
{
    std::vector<DictationStyle> all = DictationStyle::allCases();
    if (model_)
        all.insert(all.end(), model_->customStyles().begin(), model_->customStyles().end());
    return all;
}

bool QuilletTryStyles::previewEnabled() const
{
    // Trimming serves only the emptiness test; surrounding blanks still count towards the limit.
    return !text_.trimmed().isEmpty() && scalarCount(text_) <= DictationStyle::instructionsLimit && model_
           && model_->isAdmitted();
}

void QuilletTryStyles::reset()
{
    read_.reset();
    output_.reset();
    consent_ = false;
    emit changed();
}

void QuilletTryStyles::preview()
{
    reset();
    // The text is its own result here, so this works without a model or consent.
    if (style_ == DictationStyle::original()) {
        output_ = text_;
        emit changed();
        return;
    }
    if (!model_ || !model_->hasVoiceConsent()) {
        assign(consent_, true);
        return;
    }
    auto asking = model_->previewStyle(text_, style_);
    read_.run(
        std::move(asking), {}, [this](QString& restyled) { output_ = std::move(restyled); },
        [](const std::exception_ptr&) { return std::optional<QString>(QStringLiteral("Try again shortly.")); });
}

void QuilletTryStyles::answerConsent()
{
    if (model_)
        model_->answerVoiceConsent();
    // Consent is checked afresh in preview(); if the model still reports none, the question stays
    // up.
    preview();
}

void QuilletTryStyles::useStyle()
{
    if (model_)
        model_->setDefaultStyle(style_);
}

} // namespace tessary

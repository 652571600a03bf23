/*
 * Builds the row that stands in for the composer's controls during dictation, together with the
 * bar meter shown in it while recording. The dictation's changed signal runs refresh(), which
 * reads the state afresh and shows, hides and labels the child widgets to match. While recording
 * it also hands the levels to the waveform and the running time to its label. Button clicks travel
 * the other way, as calls on the dictation, and the row follows once the dictation signals a
 * change.
 */
#include "Tessary/features/chat/composer/ui/ComposerDictationBar.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/features/chat/composer/ComposerPresentation.h"
#include "Tessary/features/chat/composer/ComposerStyle.h"
#include "Tessary/features/chat/composer/ui/ComposerControls.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/style/Palette.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tessary {

using State = ConversationDictation::State;
using Rules = ComposerDictationBarRules;

ComposerWaveform::ComposerWaveform(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(int(Rules::waveformHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Recording"));
}

// refresh() calls this on every change while recording, so equal levels are dropped here to save a
// repaint.
void ComposerWaveform::setLevels(std::vector<float> levels)
{
    if (levels == levels_)
        return;
    // New levels are drawn as they come; the meter itself paces them.
    levels_ = std::move(levels);
    update();
}

// The number of bars follows the width, not the number of levels. Rules::level() gets the bar's
// index and the count to find its level, so a resize needs no new levels.
std::vector<double> ComposerWaveform::barHeights() const
{
    const int count = Rules::barCount(width());
    std::vector<double> heights;
    heights.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        heights.push_back(Rules::barHeight(Rules::level(levels_, i, count)));
    return heights;
}

void ComposerWaveform::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::tertiaryText().current());
    const std::vector<double> heights = barHeights();
    const int count = int(heights.size());
    // Solves count * barWidth + (count - 1) * barSpacing = width, so the last bar ends at the
    // right edge. With 20 bars, a spacing of 3 and a width of 120, for example, this gives (120 -
    // 57) / 20 = 3.15. The floor of 1 keeps the bars visible in a very narrow widget.
    const double barWidth = std::max(1.0, (width() - Rules::barSpacing * (count - 1)) / count);
    for (int i = 0; i < count; ++i) {
        const double h = heights[size_t(i)];
        // Bars are centred vertically: in a height of 20, a bar 8 high starts at 6. The corner
        // radius of half the width rounds the ends.
        const QRectF bar(i * (barWidth + Rules::barSpacing), (height() - h) / 2, barWidth, h);
        p.drawRoundedRect(bar, barWidth / 2, barWidth / 2);
    }
}

// The children are made once and refresh() then shows or hides them, so it must run last, when all
// pointers are set. The dictation may be null or be deleted before this widget, in which case the
// QPointer turns null; the handlers test it for that reason.
ComposerDictationBar::ComposerDictationBar(ConversationDictation* dictation, QWidget* parent)
    : QWidget(parent), dictation_(dictation)
{
    auto* row = flatRow(this, ComposerStyle::rowSpacing);
    setMinimumHeight(ComposerStyle::control);

    cancel_ = new ComposerCircleButton(QStringLiteral("xmark"), 18, false, QStringLiteral("Cancel dictation"), this);
    status_ =
        new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline), Palette::primaryText(), this);
    status_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    spinner_ = new ProgressSpinner(20, Palette::primaryText(), this);
    spinner_->setFixedSize(ComposerStyle::control, ComposerStyle::control);
    waveform_ = new ComposerWaveform(this);
    elapsed_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), this);
    stop_ = new ComposerCircleButton(QStringLiteral("stop.fill"), 14, false, QStringLiteral("Stop recording"), this);
    auto* sendNow = new ComposerSendButton(this);
    // The look stays at ready and not busy, because this button is shown only while recording.
    sendNow->setLook(true, false);
    sendNow->setAccessibleName(QStringLiteral("Transcribe and send"));
    sendNow_ = sendNow;
    retry_ = new ComposerRetryButton(QStringLiteral("Retry"), this);
    tryAgain_ = new ComposerRetryButton(QStringLiteral("Try again"), this);

    // The status text and the waveform both stretch, but refresh() never shows them together, so
    // the visible one gets all the spare width.
    for (QWidget* w : {static_cast<QWidget*>(cancel_), static_cast<QWidget*>(status_), static_cast<QWidget*>(waveform_),
                       static_cast<QWidget*>(elapsed_), static_cast<QWidget*>(spinner_), static_cast<QWidget*>(stop_),
                       sendNow_, static_cast<QWidget*>(retry_), static_cast<QWidget*>(tryAgain_)})
        row->addWidget(w, w == status_ || w == waveform_ ? 1 : 0, Qt::AlignVCenter);

    // The button's enabled state dates from the last refresh(), so a pending submission is checked
    // again at the click.
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (dictation_ && !dictation_->hasPendingSubmission())
            dictation_->cancel();
    });
    connect(stop_, &QAbstractButton::clicked, this, [this] {
        if (dictation_)
            dictation_->stop(false);
    });
    connect(sendNow, &QAbstractButton::clicked, this, [this] {
        if (dictation_)
            dictation_->stop(true);
    });
    connect(retry_, &QAbstractButton::clicked, this, &ComposerDictationBar::retry);
    connect(tryAgain_, &QAbstractButton::clicked, this, &ComposerDictationBar::retry);
    if (dictation_)
        connect(dictation_, &ConversationDictation::changed, this, &ComposerDictationBar::refresh);
    refresh();
}

void ComposerDictationBar::setRequiresReview(bool requiresReview)
{
    requiresReview_ = requiresReview;
    refresh();
}

// Serves both retry buttons. In the empty state there is no speech to transcribe, so the old
// attempt is cancelled and a new recording starts; in the saved and failed states the
// transcription runs again.
void ComposerDictationBar::retry()
{
    if (!dictation_)
        return;
    if (dictation_->state() == State::empty) {
        dictation_->cancel();
        dictation_->start();
        return;
    }
    // Cleared before transcribing, so that a retry does not ask for the result to be sent on its
    // own.
    dictation_->setSendWhenReady(false);
    dictation_->transcribe();
}

void ComposerDictationBar::refresh()
{
    // A missing dictation counts as idle: no status text, no spinner and no recording controls.
    const State state = dictation_ ? dictation_->state() : State::idle;
    const bool locked = dictation_ && dictation_->hasPendingSubmission();
    cancel_->setEnabled(!locked);
    cancel_->setDimmed(locked ? Rules::lockedCancelOpacity : 1.0);

    QString status;
    bool busy = false;
    switch (state) {
    case State::permission:
        status = QStringLiteral("Starting microphone\u2026");
        busy = true;
        break;
    case State::transcribing:
        status = QStringLiteral("Transcribing\u2026");
        busy = true;
        break;
    case State::sending:
        status = QStringLiteral("Sending\u2026");
        busy = true;
        break;
    case State::empty: status = QStringLiteral("No speech detected"); break;
    case State::saved: status = QStringLiteral("Saved recording"); break;
    case State::failed: status = QStringLiteral("Couldn't transcribe"); break;
    default: break;
    }
    const bool recording = state == State::recording;
    status_->setText(status);
    status_->setVisible(!recording);
    spinner_->setVisible(busy);
    waveform_->setVisible(recording);
    elapsed_->setVisible(recording);
    stop_->setVisible(recording);
    // When the text must be reviewed first, recording can end only through the plain stop button
    // or cancel.
    sendNow_->setVisible(recording && !requiresReview_);
    tryAgain_->setVisible(state == State::empty);
    retry_->setVisible(state == State::saved || state == State::failed);
    if (recording && dictation_) {
        waveform_->setLevels(dictation_->levels());
        elapsed_->setText(Rules::elapsed(dictation_->seconds()));
    }
}

} // namespace tessary

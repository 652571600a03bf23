#pragma once

#include "TessaryCore/dictation/ConversationDictation.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QHBoxLayout;

namespace tessary {

class ComposerCircleButton;
class ComposerRetryButton;
class MiniDesignLabel;
class ProgressSpinner;

// The recording's waveform: one capsule per 6 points of width.
class ComposerWaveform : public QWidget {
    Q_OBJECT
public:
    explicit ComposerWaveform(QWidget* parent = nullptr);
    void setLevels(std::vector<float> levels);
    // The heights drawn now, one per bar.
    std::vector<double> barHeights() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<float> levels_;
};

// What stands in place of the composer's controls while dictation is busy: what the microphone
// and the transcription do, with the actions each step allows. It keeps nothing of its own.
class ComposerDictationBar : public QWidget {
    Q_OBJECT
public:
    ComposerDictationBar(ConversationDictation* dictation, QWidget* parent = nullptr);

    void setRequiresReview(bool requiresReview);
    void refresh();

    ComposerCircleButton* cancelButton() const { return cancel_; }
    ComposerCircleButton* stopButton() const { return stop_; }
    QWidget* transcribeAndSendButton() const { return sendNow_; }
    ComposerRetryButton* retryButton() const { return retry_; }
    MiniDesignLabel* statusLabel() const { return status_; }
    MiniDesignLabel* elapsedLabel() const { return elapsed_; }
    ComposerWaveform* waveform() const { return waveform_; }
    ProgressSpinner* spinner() const { return spinner_; }

private:
    void retry();

    QPointer<ConversationDictation> dictation_;
    bool requiresReview_ = false;
    ComposerCircleButton* cancel_ = nullptr;
    MiniDesignLabel* status_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    ComposerWaveform* waveform_ = nullptr;
    MiniDesignLabel* elapsed_ = nullptr;
    ComposerCircleButton* stop_ = nullptr;
    QWidget* sendNow_ = nullptr;
    ComposerRetryButton* retry_ = nullptr;
    ComposerRetryButton* tryAgain_ = nullptr;
};

} // namespace tessary

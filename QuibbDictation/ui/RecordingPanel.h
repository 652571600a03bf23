#pragma once

#include "QuibbDictation/presentation/RecordingPresentation.h"

#include <QPoint>
#include <QRect>
#include <QVariantAnimation>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace tessary {

// "m:ss" of whole seconds, truncated.
QString pillElapsedText(double seconds);
// Where the pill goes on a screen: centred, 16 pixels above the bottom of the usable area.
QPoint pillOrigin(const QRect& available, const QSize& panel);

// The live waveform: one bar per level, 3 wide and level × 22 + 3 high, centred in 168 × 28. A new
// set of levels eases in over 0.09 s; with reduced motion (or off screen) the bars jump, and no
// animation runs between changes.
class PillWaveform : public QWidget {
    Q_OBJECT
public:
    PillWaveform(const RecordingPresentation* model, QWidget* parent);

    static double barHeight(double level);
    // Takes the model's levels as the new target.
    void follow();
    const std::vector<double>& shownLevels() const { return shown_; }
    bool animating() const { return ease_.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const RecordingPresentation* model_;
    std::vector<double> from_;
    std::vector<double> shown_;
    std::vector<double> target_;
    QVariantAnimation ease_;
};

// The floating pill: a frameless window above the others that never takes the focus, so the
// application being dictated into keeps it. Shown while the phase is not idle, placed once on
// the screen under the pointer when it appears.
class RecordingPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 440;
    static constexpr int panelHeight = 76;

    explicit RecordingPanel(RecordingPresentation* model);

    void refresh(const RecordingPresentation& model);
    // Whether the session's compositor, not the pill, decides where the pill goes (Wayland).
    static bool placedByCompositor();

    // For tests: what the pill shows now.
    QString titleText() const;
    QString subtitleText() const;
    QStringList buttonLabels() const;
    PillWaveform* waveform() const { return waveform_; }

private:
    void sync();

    RecordingPresentation* model_;
    QWidget* pill_ = nullptr;
    PillWaveform* waveform_ = nullptr;
    QWidget* spinner_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QPushButton* action_ = nullptr;
    QToolButton* stop_ = nullptr;
    QToolButton* close_ = nullptr;
};

} // namespace tessary

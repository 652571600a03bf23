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
    const std::vector<double>& shownLevels() const { return m_shown; }
    bool animating() const { return m_ease.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const RecordingPresentation* m_model;
    std::vector<double> m_from;
    std::vector<double> m_shown;
    std::vector<double> m_target;
    QVariantAnimation m_ease;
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
    PillWaveform* waveform() const { return m_waveform; }

private:
    void sync();

    RecordingPresentation* m_model;
    QWidget* m_pill = nullptr;
    PillWaveform* m_waveform = nullptr;
    QWidget* m_spinner = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QPushButton* m_action = nullptr;
    QToolButton* m_stop = nullptr;
    QToolButton* m_close = nullptr;
};

} // namespace tessary

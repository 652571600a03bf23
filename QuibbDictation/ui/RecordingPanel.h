#pragma once

#include "QuibbDictation/presentation/RecordingPresentation.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace tessary {

// "m:ss" of whole seconds, truncated.
QString pillElapsedText(double seconds);
// Where the pill goes on a screen: centred, 16 pixels above the bottom of the usable area.
QPoint pillOrigin(const QRect& available, const QSize& panel);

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

    // For tests: what the pill shows now.
    QString titleText() const;
    QString subtitleText() const;
    QStringList buttonLabels() const;

private:
    void sync();

    RecordingPresentation* m_model;
    QWidget* m_pill = nullptr;
    QWidget* m_waveform = nullptr;
    QWidget* m_spinner = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QPushButton* m_action = nullptr;
    QToolButton* m_stop = nullptr;
    QToolButton* m_close = nullptr;
};

} // namespace tessary

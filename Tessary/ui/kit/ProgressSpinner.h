#pragma once

#include "Tessary/ui/style/Theme.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class QPainter;

namespace tessary {

// The circular indeterminate progress indicator, drawn as rotating spokes.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    ProgressSpinner(int side, const DynamicColour& colour, QWidget* parent = nullptr);

    static void paint(QPainter& painter, const QRectF& box, const QColor& colour, double phase);
    // Makes the animation repaint the target; `run` starts and stops it. A spinner turns only while
    // it is on screen, so a hidden one keeps no timer alive.
    static void attach(QVariantAnimation& animation, QWidget* target);
    static void run(QVariantAnimation& animation, bool spinning);
    // Whether its next frame is asked for. It asks again only once a frame was drawn, so one out of
    // view (scrolled away, covered) stops until it is drawn again, and only as often as a spoke moves.
    bool spinning() const { return tick_.isActive(); }
    // The next spoke: what the timer calls.
    void advance();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ask();

    DynamicColour colour_;
    QElapsedTimer started_;
    QTimer tick_;
};

} // namespace tessary

#pragma once

#include "Tessary/ui/style/Theme.h"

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
    bool spinning() const { return spin_.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    DynamicColour colour_;
    QVariantAnimation spin_;
};

} // namespace tessary

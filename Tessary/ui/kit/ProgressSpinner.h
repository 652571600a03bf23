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
    // Starts the rotation; call when the spinner owner becomes visible or busy.
    static void attach(QVariantAnimation& animation, QWidget* target);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColour colour_;
    QVariantAnimation spin_;
};

} // namespace tessary

#pragma once

#include "Tessary/ui/style/Theme.h"

#include <QImage>
#include <QWidget>

class QPainter;

namespace tessary {

// The painted page background: the theme background with two soft corner washes.
class WatercolorCanvas : public QWidget {
    Q_OBJECT
public:
    explicit WatercolorCanvas(bool prominent = false, QWidget* parent = nullptr);

    bool prominent() const { return prominent_; }

    static double washOpacity(bool prominent, const ThemeTraits& traits);
    // The box each wash is fitted into for a canvas of the given width.
    static QSizeF washBox(double width);
    // The "QuibbCornerWash" artwork: a soft shape whose alpha carries it.
    static const QImage& cornerWash();
    static void paint(QPainter& painter, const QRectF& rect, bool prominent, const ThemeTraits& traits);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool prominent_;
};

} // namespace tessary

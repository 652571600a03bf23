#pragma once

#include "Tessary/ui/style/Theme.h"

#include <QImage>
#include <QWidget>

class QPainter;

namespace tessary {

// The painted page background: the theme background with two soft corner washes, which a page shows
// and a sheet does not.
class WatercolorCanvas : public QWidget {
    Q_OBJECT
public:
    explicit WatercolorCanvas(bool prominent = false, QWidget* parent = nullptr);

    bool prominent() const { return prominent_; }

    static double washOpacity(bool prominent, const ThemeTraits& traits);
    // The box each wash is fitted into for a canvas of the given width.
    static QSizeF washBox(double width);
    // The "QuibbCornerWash" artwork: a soft shape whose alpha carries it, drawn for this size.
    static constexpr QSize washArtworkSize{600, 200};
    // The artwork at `pixels` device pixels, turned upside down if asked. Worked out pixel by
    // pixel and kept for the sizes last asked for: Qt's painter hands large gradient and scaled
    // fills to a pool of threads, which the page background must not start.
    static QImage washImage(QSize pixels, bool upsideDown);
    // The artwork fitted into `box` (centred, by `mode`) at the painter's opacity. Under a painter
    // that only translates it lands on whole device pixels and is blended as it is, unscaled.
    static void drawWash(QPainter& painter, const QRectF& box, bool upsideDown,
                         Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
    // Painting a widget inside a sheet, the background alone.
    static void paint(QPainter& painter, const QRectF& rect, bool prominent, const ThemeTraits& traits);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool prominent_;
};

} // namespace tessary

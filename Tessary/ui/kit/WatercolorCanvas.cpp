#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace tessary {

WatercolorCanvas::WatercolorCanvas(bool prominent, QWidget* parent) : QWidget(parent), prominent_(prominent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

double WatercolorCanvas::washOpacity(bool prominent, const ThemeTraits& traits)
{
    if (traits.highContrast)
        return 0;
    if (traits.dark)
        return prominent ? 0.09 : 0.06;
    return prominent ? 0.3 : 0.2;
}

QSizeF WatercolorCanvas::washBox(double width) { return QSizeF(std::min(0.75 * width, 300.0), 100.0); }

const QImage& WatercolorCanvas::cornerWash()
{
    static const QImage image = [] {
        QImage img(600, 200, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const struct { QPointF c; double rx, ry, a; } blobs[] = {
            {{230, 110}, 230, 85, 0.9}, {{390, 90}, 190, 70, 0.7}, {{140, 140}, 130, 55, 0.6}};
        for (const auto& b : blobs) {
            QRadialGradient g(b.c, 1.0);
            g.setColorAt(0, QColor::fromRgbF(0.45f, 0.62f, 0.5f, float(b.a)));
            g.setColorAt(1, QColor::fromRgbF(0.45f, 0.62f, 0.5f, 0));
            p.save();
            p.translate(b.c);
            p.scale(b.rx, b.ry);
            p.translate(-b.c);
            p.setBrush(g);
            p.drawEllipse(b.c, 1.0, 1.0);
            p.restore();
        }
        return img;
    }();
    return image;
}

void WatercolorCanvas::paint(QPainter& painter, const QRectF& rect, bool prominent, const ThemeTraits& traits)
{
    painter.save();
    painter.setClipRect(rect);
    painter.fillRect(rect, Palette::background().resolved(traits));
    const double opacity = washOpacity(prominent, traits);
    if (opacity > 0) {
        const QSizeF box = washBox(rect.width());
        const QImage& wash = cornerWash();
        QSizeF fitted = QSizeF(wash.size()).scaled(box, Qt::KeepAspectRatio);
        auto fitIn = [&](const QRectF& b) {
            return QRectF(b.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        };
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(opacity);
        // Top-leading, turned upside down.
        const QRectF top(rect.topLeft() + QPointF(-100, prominent ? -12 : 44), box);
        painter.save();
        painter.translate(top.center());
        painter.rotate(180);
        painter.translate(-top.center());
        painter.drawImage(fitIn(top), wash);
        painter.restore();
        // Bottom-trailing.
        const QRectF bottom(QPointF(rect.right() - box.width() + 80, rect.bottom() - box.height() + (prominent ? 20 : 0)),
                            box);
        painter.drawImage(fitIn(bottom), wash);
    }
    painter.restore();
}

void WatercolorCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), prominent_, Theme::traits());
}

} // namespace tessary

/*
 * Paints a page background and two faint washes that run off opposite corners. `paint` fills the
 * background, decides the opacity and places two boxes; `drawWash` fits the artwork into a box and
 * lines it up with device pixels; `washImage` supplies the pixels, from a small cache shared by
 * all canvases or from `computeWash`. The static methods work on a painter they are given, so
 * other code can draw the same washes without a canvas widget.
 */
#include "Tessary/ui/kit/WatercolorCanvas.h"

#include "Tessary/ui/kit/KitScrim.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace tessary {

WatercolorCanvas::WatercolorCanvas(bool prominent, QWidget* parent) : QWidget(parent), prominent_(prominent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

double WatercolorCanvas::washOpacity(bool prominent, const ThemeTraits& traits)
{
    // High contrast is tested first, so it removes the washes in dark and light themes alike.
    if (traits.highContrast)
        return 0;
    if (traits.dark)
        return prominent ? 0.09 : 0.06;
    return prominent ? 0.3 : 0.2;
}

QSizeF WatercolorCanvas::washBox(double width)
{
    // A width of 200 gives a box 150 wide; from 400 up it stays at 300. The height is fixed, so in
    // a narrow box the artwork is limited by width and centred with space above and below.
    return QSizeF(std::min(0.75 * width, 300.0), 100.0);
}

namespace {

// Centre, radii and peak alpha of one fade, in `washArtworkSize` units.
struct Blob {
    double x, y, rx, ry, alpha;
};
// Elliptic radial fades in the artwork's coordinates, drawn in this order.
constexpr Blob kBlobs[] = {{230, 110, 230, 85, 0.9}, {390, 90, 190, 70, 0.7}, {140, 140, 130, 55, 0.6}};
// One colour for all fades, so overlaps change the alpha but not the hue.
constexpr double kRed = 0.45, kGreen = 0.62, kBlue = 0.5;

QImage computeWash(QSize pixels, bool upsideDown)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    const QSize art = WatercolorCanvas::washArtworkSize;
    const double sx = double(art.width()) / pixels.width();
    const double sy = double(art.height()) / pixels.height();
    for (int y = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Sampled at the pixel's centre, which keeps the turned image an exact half turn of the
        // upright one. Both axes are flipped, so this is a rotation and not a mirror image.
        double ay = (y + 0.5) * sy;
        if (upsideDown)
            ay = art.height() - ay;
        for (int x = 0; x < pixels.width(); ++x) {
            double ax = (x + 0.5) * sx;
            if (upsideDown)
                ax = art.width() - ax;
            // Each fade is laid over the ones before it, premultiplied.
            double r = 0, g = 0, b = 0, a = 0;
            for (const Blob& blob : kBlobs) {
                const double dx = (ax - blob.x) / blob.rx, dy = (ay - blob.y) / blob.ry;
                // Squared distance in units of the radii: 0 at the centre, 1 on the ellipse's
                // edge. Testing it before the square root skips that work outside the fade and
                // keeps alpha from going negative.
                const double d2 = dx * dx + dy * dy;
                if (d2 >= 1)
                    continue;
                const double alpha = blob.alpha * (1 - std::sqrt(d2));
                // Source-over blending: two layers of alpha 0.5 add up to 0.75. Each channel stays
                // its colour constant times `a`, hence never above `a`, as the premultiplied
                // format requires.
                r = kRed * alpha + r * (1 - alpha);
                g = kGreen * alpha + g * (1 - alpha);
                b = kBlue * alpha + b * (1 - alpha);
                a = alpha + a * (1 - alpha);
            }
            const auto channel = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            line[x] = qRgba(channel(r), channel(g), channel(b), channel(a));
        }
    }
    return image;
}

} // namespace

QImage WatercolorCanvas::washImage(QSize pixels, bool upsideDown)
{
    if (pixels.isEmpty())
        return {};
    // A window shows a few sizes at a time: the canvas's two corners and the chat's.
    struct Entry {
        QSize pixels;
        bool upsideDown;
        QImage image;
    };
    static std::mutex lock;
    static std::vector<Entry> recent;
    constexpr std::size_t kept = 8;
    // Held while the wash is computed too, so two threads asking for the same new size work it out
    // once.
    const std::lock_guard guard(lock);
    const auto found = std::find_if(recent.begin(), recent.end(),
                                    [&](const Entry& e) { return e.pixels == pixels && e.upsideDown == upsideDown; });
    if (found != recent.end()) {
        // The list runs from most to least recently used: a hit moves to the front, and a ninth
        // size pushes out the last entry.
        std::rotate(recent.begin(), found, found + 1);
        return recent.front().image;
    }
    if (recent.size() == kept)
        recent.pop_back();
    recent.insert(recent.begin(), Entry{pixels, upsideDown, computeWash(pixels, upsideDown)});
    return recent.front().image;
}

void WatercolorCanvas::drawWash(QPainter& painter, const QRectF& box, bool upsideDown, Qt::AspectRatioMode mode)
{
    const QSizeF fitted = QSizeF(washArtworkSize).scaled(box.size(), mode);
    const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    // Rendered at device resolution: a 300 by 100 fit on a screen of ratio 2 asks for 600 by 200
    // pixels.
    QImage image = washImage((fitted * ratio).toSize(), upsideDown);
    if (image.isNull())
        return;
    // `QImage` copies on write, so setting the ratio here leaves the cached image as it was.
    image.setDevicePixelRatio(ratio);
    if (painter.worldTransform().type() > QTransform::TxTranslate) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
        painter.restore();
        return;
    }
    // Whole device pixels: a fractional place would be drawn through the scaled path.
    const QPointF at = painter.worldTransform().map(target.topLeft()) * ratio;
    // At ratio 2 a left edge at 10.3 is device pixel 20.6, which rounds to 21; the image is then
    // drawn at 10.5.
    const QPointF snapped(std::round(at.x()), std::round(at.y()));
    painter.drawImage(target.topLeft() + (snapped - at) / ratio, image);
}

void WatercolorCanvas::paint(QPainter& painter, const QRectF& rect, bool prominent, const ThemeTraits& traits)
{
    painter.save();
    // The wash boxes reach past the rectangle on purpose, 100 to the left and 80 to the right; the
    // clip cuts them at its edge.
    painter.setClipRect(rect);
    painter.fillRect(rect, Palette::background().resolved(traits));
    // A sheet is a card over its window: the washes belong to pages, never inside one.
    const QPaintDevice* device = painter.device();
    // The device type is checked before the cast, since the painter may be drawing on an image or
    // another device that is no widget.
    const bool inSheet =
        device && device->devType() == QInternal::Widget && isInsideSheet(static_cast<const QWidget*>(device));
    const double opacity = inSheet ? 0 : washOpacity(prominent, traits);
    if (opacity > 0) {
        const QSizeF box = washBox(rect.width());
        // Set after the background fill, which must stay opaque; the restore below takes it off
        // again.
        painter.setOpacity(opacity);
        // Top-leading, turned upside down.
        drawWash(painter, QRectF(rect.topLeft() + QPointF(-100, prominent ? -12 : 44), box), true);
        // Bottom-trailing.
        drawWash(
            painter,
            QRectF(QPointF(rect.right() - box.width() + 80, rect.bottom() - box.height() + (prominent ? 20 : 0)), box),
            false);
    }
    painter.restore();
}

void WatercolorCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), prominent_, Theme::traits());
}

} // namespace tessary

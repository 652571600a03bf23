/*
 * Builds one rounded outline and paints with it: fill() fills the path that continuousRect()
 * returns, and strokeInside() draws along the same kind of path moved inward. Both save and
 * restore the painter, so the caller's pen, brush and hints stay as they were.
 */
#include "Tessary/ui/kit/KitPainting.h"

#include <QPainter>

namespace tessary {

QPainterPath KitPainting::continuousRect(const QRectF& rect, double radius)
{
    // Cut to half the shorter side, so curves of opposite corners can't cross: for 100 × 40 and
    // radius 30, r is 20 and e is min(25.6, 20) = 20.
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    // The curve starts earlier than a circular arc (1.28 × radius) and bends more gently.
    const double e = std::min(r * 1.28, std::min(rect.width(), rect.height()) / 2);
    const double k = 0.64;
    const double l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    QPainterPath p;
    p.moveTo(l + e, t);
    p.lineTo(rt - e, t);
    p.cubicTo(rt - e + e * k, t, rt, t + e - e * k, rt, t + e);
    p.lineTo(rt, b - e);
    p.cubicTo(rt, b - e + e * k, rt - e + e * k, b, rt - e, b);
    p.lineTo(l + e, b);
    p.cubicTo(l + e - e * k, b, l, b - e + e * k, l, b - e);
    p.lineTo(l, t + e);
    p.cubicTo(l, t + e - e * k, l + e - e * k, t, l + e, t);
    p.closeSubpath();
    return p;
}

void KitPainting::fill(QPainter& painter, const QRectF& rect, double radius, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRect(rect, radius), colour);
    painter.restore();
}

void KitPainting::strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.0));
    painter.setBrush(Qt::NoBrush);
    // Half a unit further in, so that the 1-wide pen covers 0 to 1 from the edge instead of
    // straddling it.
    painter.drawPath(continuousRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, radius - 0.5)));
    painter.restore();
}

QColor KitPainting::faded(QColor colour, double opacity)
{
    // Multiplies the alpha there is: 0.4 at opacity 0.5 becomes 0.2.
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

DynamicColour KitPainting::faded(DynamicColour colour, double opacity)
{
    for (QColor* c : {&colour.light, &colour.dark, &colour.highContrastLight, &colour.highContrastDark})
        *c = faded(*c, opacity);
    return colour;
}

} // namespace tessary

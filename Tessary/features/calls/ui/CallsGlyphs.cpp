/*
 * Draws small vector glyphs for the calls screens from a symbol name, a box and a colour.
 * Coordinates are fractions of the box, so one recipe serves different sizes, and stroke widths
 * have a floor of 1.5 so that small glyphs stay legible. paint() picks the recipe by comparing the
 * name and hands unmatched names to SystemSymbol; icon() runs the same painting into a pixmap, so
 * the two agree in shape.
 */
#include "Tessary/features/calls/ui/CallsGlyphs.h"

#include "Tessary/ui/kit/SystemSymbol.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace tessary {

namespace {

// Changes the painter's pen, brush and font without putting them back; it relies on paint() having
// called save() before and calling restore() after.
void skipArrow(QPainter& painter, const QRectF& box, bool forward, const QColor& colour)
{
    const QRectF ring = box.adjusted(box.width() * 0.12, box.height() * 0.12, -box.width() * 0.12, -box.height() * 0.12);
    QPen pen(colour, std::max(1.5, box.width() * 0.08), Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Qt measures arc angles in sixteenths of a degree from three o'clock, counter-clockwise when
    // positive. The 300-degree sweep leaves a 60-degree gap centred on the top of the ring.
    painter.drawArc(ring, forward ? 120 * 16 : 60 * 16, forward ? 300 * 16 : -300 * 16);
    QFont font = painter.font();
    // The floor keeps the number readable and the pixel size above zero, which Qt requires: a box
    // 24 high gives int(8.64) = 8, while one 10 high would give 3 and gets 6.
    font.setPixelSize(std::max(6, int(box.height() * 0.36)));
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(ring, Qt::AlignCenter, QStringLiteral("10"));
}

} // namespace

void CallsGlyphs::paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour)
{
    // The branches change pen, brush, font and, for the link, the transform. The save here and the
    // restore at the end keep that from the caller, so a branch must not return early.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = box.width();
    const double h = box.height();
    const QPointF c = box.center();
    if (name == u"play.fill") {
        QPainterPath path;
        path.moveTo(box.left() + w * 0.28, box.top() + h * 0.18);
        path.lineTo(box.left() + w * 0.82, c.y());
        path.lineTo(box.left() + w * 0.28, box.bottom() - h * 0.18);
        path.closeSubpath();
        painter.fillPath(path, colour);
    } else if (name == u"pause.fill") {
        // The bars span 0.24 to 0.42 and 0.58 to 0.76 of the width, which leaves 0.24 free on
        // either side and keeps the pair centred.
        painter.fillRect(QRectF(box.left() + w * 0.24, box.top() + h * 0.18, w * 0.18, h * 0.64), colour);
        painter.fillRect(QRectF(box.left() + w * 0.58, box.top() + h * 0.18, w * 0.18, h * 0.64), colour);
    } else if (name == u"gobackward.10" || name == u"goforward.10") {
        skipArrow(painter, box, name == u"goforward.10", colour);
    } else if (name == u"square.and.arrow.up") {
        QPen pen(colour, std::max(1.5, w * 0.08), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.drawLine(QPointF(c.x(), box.top() + h * 0.1), QPointF(c.x(), box.top() + h * 0.62));
        painter.drawPolyline(QPolygonF{QPointF(c.x() - w * 0.18, box.top() + h * 0.28), QPointF(c.x(), box.top() + h * 0.1),
                                       QPointF(c.x() + w * 0.18, box.top() + h * 0.28)});
        // The tray is an open polyline: it stops at 0.3 from either side, so its top edge has a
        // gap for the arrow's shaft to pass through.
        painter.drawPolyline(QPolygonF{QPointF(box.left() + w * 0.3, box.top() + h * 0.42),
                                       QPointF(box.left() + w * 0.2, box.top() + h * 0.42),
                                       QPointF(box.left() + w * 0.2, box.bottom() - h * 0.08),
                                       QPointF(box.right() - w * 0.2, box.bottom() - h * 0.08),
                                       QPointF(box.right() - w * 0.2, box.top() + h * 0.42),
                                       QPointF(box.right() - w * 0.3, box.top() + h * 0.42)});
    } else if (name == u"circle.grid.3x3.fill") {
        // The diameter comes from the width alone, so the dots stay round in a box that is not
        // square. In a box 100 by 100 they are 20 across and start at 8, 38 and 68.
        const double d = w * 0.2;
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                painter.drawEllipse(QRectF(box.left() + w * 0.08 + column * w * 0.3, box.top() + h * 0.08 + row * h * 0.3, d, d));
    } else if (name == u"phone" || name == u"phone.badge.waveform") {
        QPen pen(colour, std::max(1.5, w * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        // An open path is closed when it is filled, so a brush left on by the caller would turn
        // this single curve into a solid shape.
        painter.setBrush(Qt::NoBrush);
        QPainterPath handset;
        handset.moveTo(box.left() + w * 0.22, box.top() + h * 0.16);
        handset.cubicTo(box.left() + w * 0.1, box.top() + h * 0.45, box.left() + w * 0.45, box.bottom() - h * 0.1,
                        box.left() + w * 0.78, box.bottom() - h * 0.22);
        painter.drawPath(handset);
        if (name == u"phone.badge.waveform") {
            for (int i = 0; i < 3; ++i) {
                // Three upright strokes at 0.62, 0.74 and 0.86 of the width share one centre
                // height; the middle one is taller, 0.16 against 0.09 either way.
                const double x = box.left() + w * (0.62 + 0.12 * i);
                const double half = h * (i == 1 ? 0.16 : 0.09);
                painter.drawLine(QPointF(x, box.top() + h * 0.3 - half), QPointF(x, box.top() + h * 0.3 + half));
            }
        }
    } else if (name == u"delete.left") {
        QPen pen(colour, std::max(1.5, w * 0.08), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(QPolygonF{QPointF(box.left() + w * 0.05, c.y()), QPointF(box.left() + w * 0.3, box.top() + h * 0.2),
                                      QPointF(box.right() - w * 0.05, box.top() + h * 0.2),
                                      QPointF(box.right() - w * 0.05, box.bottom() - h * 0.2),
                                      QPointF(box.left() + w * 0.3, box.bottom() - h * 0.2)});
        // The cross is centred at 0.62 of the width, not at the middle, because the pointed left
        // end shifts the body of the key to the right.
        painter.drawLine(QPointF(c.x() - w * 0.02, c.y() - h * 0.14), QPointF(c.x() + w * 0.26, c.y() + h * 0.14));
        painter.drawLine(QPointF(c.x() - w * 0.02, c.y() + h * 0.14), QPointF(c.x() + w * 0.26, c.y() - h * 0.14));
    } else if (name == u"link") {
        QPen pen(colour, std::max(1.5, w * 0.09));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Moving the origin to the centre before rotating makes the turn happen about the middle
        // of the box; the rectangles below are therefore given relative to the centre. They
        // overlap by 0.08 of the width, from -0.04 to 0.04, which makes the links look joined.
        painter.translate(c);
        painter.rotate(-45);
        painter.drawRoundedRect(QRectF(-w * 0.42, -h * 0.14, w * 0.46, h * 0.28), h * 0.14, h * 0.14);
        painter.drawRoundedRect(QRectF(-w * 0.04, -h * 0.14, w * 0.46, h * 0.28), h * 0.14, h * 0.14);
    } else if (name == u"arrow.down") {
        QPen pen(colour, std::max(1.5, w * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.drawLine(QPointF(c.x(), box.top() + h * 0.12), QPointF(c.x(), box.bottom() - h * 0.12));
        painter.drawPolyline(QPolygonF{QPointF(c.x() - w * 0.28, c.y() + h * 0.08), QPointF(c.x(), box.bottom() - h * 0.12),
                                       QPointF(c.x() + w * 0.28, c.y() + h * 0.08)});
    } else if (name == u"sparkle") {
        QPainterPath star;
        star.moveTo(c.x(), box.top());
        // With the centre as control point of the four curves, the sides bend inwards and leave
        // four sharp tips at the box edges.
        star.quadTo(c, QPointF(box.right(), c.y()));
        star.quadTo(c, QPointF(c.x(), box.bottom()));
        star.quadTo(c, QPointF(box.left(), c.y()));
        star.quadTo(c, QPointF(c.x(), box.top()));
        painter.fillPath(star, colour);
    } else {
        SystemSymbol::paint(painter, box, name, colour, box.height() / 1.15);
    }
    painter.restore();
}

// The colour is baked into the pixels, so a caller has to ask for a new icon when its colour
// changes. `side` must be above zero, since a null pixmap cannot be painted on.
QIcon CallsGlyphs::icon(const QString& name, const QColor& colour, int side)
{
    // Twice the pixels with a device ratio of 2 keeps the icon sharp on dense screens while
    // painting still uses logical units: side 18 gives 36 by 36 pixels and a box of 18 by 18.
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap holds undefined pixels, so it must be cleared before the glyph is drawn over
    // it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, QRectF(0, 0, side, side), name, colour);
    return QIcon(pixmap);
}

} // namespace tessary

/*
 * Paints the assistant's face from fixed coordinates on a 48-unit grid, either as a widget or
 * through the static paint() into a box on a painter the caller supplies.
 */
#include "Tessary/features/settings/ui/AssistantBlob.h"

#include <QPainter>
#include <QPainterPath>

namespace tessary {

AssistantBlob::AssistantBlob(QColor color, QWidget* parent) : QWidget(parent), color_(std::move(color))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());
}

void AssistantBlob::setColor(const QColor& color)
{
    if (color_ == color)
        return;
    color_ = color;
    update();
}

void AssistantBlob::paint(QPainter& painter, const QRectF& box, const QColor& color)
{
    // The painter may belong to a caller, so its transform, pen and brush are restored at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // Each axis scales separately, so a box that is not square stretches the face. At 76 by 76 one
    // unit is about 1.58 pixels, which makes the 2-unit smile line about 3.2 pixels wide.
    painter.scale(box.width() / 48.0, box.height() / 48.0);
    QPainterPath body;
    body.moveTo(24, 3);
    body.cubicTo(34, 2, 43, 8, 44, 19);
    body.cubicTo(46, 28, 41, 41, 31, 43);
    body.cubicTo(21, 46, 6, 42, 4, 31);
    body.cubicTo(1, 20, 8, 4, 24, 3);
    body.setFillRule(Qt::WindingFill);
    painter.fillPath(body, color);
    const QColor ink(0x17, 0x3B, 0x20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    // The eyes span 15 to 19 and 29 to 33, mirrored about x 24, where the smile from 20 to 28 is
    // also centred.
    painter.drawEllipse(QRectF(15, 18, 4, 6));
    painter.drawEllipse(QRectF(29, 18, 4, 6));
    QPainterPath smile;
    smile.moveTo(20, 29);
    smile.quadTo(24, 33, 28, 29);
    QPen pen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(smile);
    painter.restore();
}

void AssistantBlob::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), color_);
}

} // namespace tessary

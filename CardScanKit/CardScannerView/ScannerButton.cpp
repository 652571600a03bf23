/*
 * Sizes and paints the scanner's buttons with QPainter alone, using neither image files nor the
 * platform style. The size hint and the paint routine lay out the same row of icon, 8-pixel gap
 * and text, so a change to one measure has to be made in both. Pressed state, focus and clicks
 * come from QAbstractButton. The symbol painter is static and works only from its arguments, so it
 * can also draw on another widget's painter.
 */
#include "CardScanKit/CardScannerView/ScannerButton.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace tessary {

ScannerButton::ScannerButton(QString icon, QString text, QString accessibleName, Look look, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), look_(std::move(look))
{
    setText(text);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The font is stored on the widget because both sizeHint and paintEvent measure the text with
    // font().
    QFont f = font();
    f.setPixelSize(int(look_.textSize));
    setFont(f);
}

void ScannerButton::setIcon(const QString& icon)
{
    // An unchanged icon costs no repaint, so this can be called on every state change.
    if (icon == icon_)
        return;
    icon_ = icon;
    update();
}

void ScannerButton::setAccessibleLabel(const QString& name)
{
    if (accessibleName() != name)
        setAccessibleName(name);
}

QSize ScannerButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The 16 is 8 pixels of padding on each side. An icon of 28 with a text 60 wide gives 16 + 28
    // + 60 + 8 = 112; the 8-pixel gap counts only when both parts are there.
    int width = 16;
    if (!icon_.isEmpty())
        width += int(look_.iconSize);
    if (!text().isEmpty())
        width += metrics.horizontalAdvance(text()) + (icon_.isEmpty() ? 0 : 8);
    const int height = std::max(int(look_.iconSize), metrics.height()) + 16;
    // Takes the larger value in each direction, so short contents still fill the minimum size.
    return QSize(width, height).expandedTo(look_.minimum);
}

void ScannerButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = look_.fill;
    if (isDown())
        fill = fill.lighter(130);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), look_.cornerRadius, look_.cornerRadius);
    // The ring is inset by 1 because half of its 1.5 stroke, 0.75, falls outside the path and
    // would be cut off at the widget's edge.
    if (hasFocus()) {
        painter.setPen(QPen(look_.ink, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), look_.cornerRadius, look_.cornerRadius);
    }
    const QFontMetrics metrics(font());
    const double icon = icon_.isEmpty() ? 0 : look_.iconSize;
    const double textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const double gap = icon > 0 && textWidth > 0 ? 8 : 0;
    // Centres icon, gap and text as one group. At 112 wide with 28 + 8 + 60 the icon starts at 8
    // and the text at 44.
    double x = (width() - icon - gap - textWidth) / 2;
    if (icon > 0) {
        paintSymbol(painter, icon_, QRectF(x, (height() - icon) / 2, icon, icon), look_.ink);
        x += icon + gap;
    }
    if (textWidth > 0) {
        // Without focus the pen is still NoPen from the panel, and the text would not show.
        painter.setPen(look_.ink);
        painter.setFont(font());
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

void ScannerButton::paintSymbol(QPainter& painter, const QString& name, const QRectF& square, const QColor& ink)
{
    // Saved here and restored at the end, so the caller's pen, brush and hints come back as they
    // were.
    painter.save();
    // Leaves 18% free on each side. A square of 28 gives a drawing area of about 17.9 and a pen of
    // about 2.3; squares under 18 get the 1.5 minimum.
    const QRectF r =
        square.adjusted(square.width() * 0.18, square.height() * 0.18, -square.width() * 0.18, -square.height() * 0.18);
    QPen pen(ink, std::max(1.5, square.width() / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (name == u"xmark") {
        painter.drawLine(r.topLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomLeft());
    } else if (name == u"plus") {
        painter.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    } else if (name == u"minus") {
        painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    } else if (name == u"pencil") {
        QPainterPath path;
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left() + r.width() * 0.12, r.bottom() - r.height() * 0.32);
        path.lineTo(r.right() - r.width() * 0.2, r.top());
        path.lineTo(r.right(), r.top() + r.height() * 0.2);
        path.lineTo(r.left() + r.width() * 0.32, r.bottom() - r.height() * 0.12);
        path.closeSubpath();
        painter.drawPath(path);
    } else if (name.startsWith(u"flashlight")) {
        // A torch: a head widening to the front, a body, and a beam when it is on.
        const bool on = name.contains(u".on");
        // The body starts a quarter of the way down, which keeps the top free for the beam. State
        // and filling are read from the name separately: "flashlight.on.fill" gets both a beam and
        // a solid body.
        QPainterPath body;
        const double cx = r.center().x();
        body.moveTo(cx - r.width() * 0.3, r.top() + r.height() * 0.25);
        body.lineTo(cx + r.width() * 0.3, r.top() + r.height() * 0.25);
        body.lineTo(cx + r.width() * 0.16, r.top() + r.height() * 0.5);
        body.lineTo(cx + r.width() * 0.16, r.bottom());
        body.lineTo(cx - r.width() * 0.16, r.bottom());
        body.lineTo(cx - r.width() * 0.16, r.top() + r.height() * 0.5);
        body.closeSubpath();
        if (name.endsWith(u".fill"))
            painter.setBrush(ink);
        painter.drawPath(body);
        if (on) {
            painter.drawLine(QPointF(cx, r.top()), QPointF(cx, r.top() + r.height() * 0.12));
            painter.drawLine(QPointF(cx - r.width() * 0.3, r.top() + r.height() * 0.04),
                             QPointF(cx - r.width() * 0.2, r.top() + r.height() * 0.15));
            painter.drawLine(QPointF(cx + r.width() * 0.3, r.top() + r.height() * 0.04),
                             QPointF(cx + r.width() * 0.2, r.top() + r.height() * 0.15));
        } else {
            // A name without ".on" is struck through from corner to corner.
            painter.drawLine(r.topLeft(), r.bottomRight());
        }
    } else if (name.startsWith(u"shield")) {
        // The left half mirrors the right one, so both curves have to change together. Whatever
        // follows "shield" in the name makes no difference to the drawing.
        QPainterPath shield;
        shield.moveTo(r.center().x(), r.top());
        shield.lineTo(r.right(), r.top() + r.height() * 0.2);
        shield.cubicTo(r.right(), r.center().y() + r.height() * 0.2, r.center().x() + r.width() * 0.2, r.bottom(),
                       r.center().x(), r.bottom());
        shield.cubicTo(r.center().x() - r.width() * 0.2, r.bottom(), r.left(), r.center().y() + r.height() * 0.2,
                       r.left(), r.top() + r.height() * 0.2);
        shield.closeSubpath();
        painter.drawPath(shield);
    }
    painter.restore();
}

} // namespace tessary

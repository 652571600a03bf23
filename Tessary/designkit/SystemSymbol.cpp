/*
 * Draws a named symbol in one colour, centred in a box, at a size that follows the point size and
 * not the box. A few names are drawn as vector shapes in fractions of a square's side, so they
 * scale as a whole. Other names go through a table to the desktop icon theme and are tinted; a
 * name the theme lacks becomes a rounded mark.
 */
#include "Tessary/designkit/SystemSymbol.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace tessary {

namespace {

// Freedesktop icon names for symbols the kit does not draw itself.
QString themeIconName(const QString& name)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("trash"), QStringLiteral("edit-delete")},
        {QStringLiteral("plus"), QStringLiteral("list-add")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh")},
        {QStringLiteral("envelope"), QStringLiteral("mail-message")},
        {QStringLiteral("calendar"), QStringLiteral("x-office-calendar")},
        {QStringLiteral("doc"), QStringLiteral("text-x-generic")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("gearshape"), QStringLiteral("preferences-system")},
    };
    // An unlisted name gives an empty string, which makes the caller try the symbol's own name in
    // the theme.
    return names.value(name);
}

} // namespace

void SystemSymbol::paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour,
                         double points, bool bold)
{
    const double s = side(points);
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // The branches below change pen and brush; the restore at the end gives the caller its own
    // settings back, so a new branch must not return early.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // At 20 points the stroke is 1.8 wide, or 2.4 when bold. The floor of 1.2 keeps small symbols
    // visible: at 10 points both weights come out at 1.2.
    QPen pen(colour, std::max(1.2, points * (bold ? 0.12 : 0.09)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // "person.fill" becomes "person" with filled set; 5 is the length of the suffix.
    const QString base = name.endsWith(QStringLiteral(".fill")) ? name.chopped(5) : name;
    const bool filled = base != name;

    if (base == QStringLiteral("xmark")) {
        const QRectF g = r.adjusted(s * 0.22, s * 0.22, -s * 0.22, -s * 0.22);
        painter.setPen(pen);
        painter.drawLine(g.topLeft(), g.bottomRight());
        painter.drawLine(g.topRight(), g.bottomLeft());
    } else if (base == QStringLiteral("chevron.right")) {
        const QRectF g = r.adjusted(s * 0.34, s * 0.18, -s * 0.30, -s * 0.18);
        painter.setPen(pen);
        painter.drawPolyline(QPolygonF{g.topLeft(), QPointF(g.right(), g.center().y()), g.bottomLeft()});
    } else if (base == QStringLiteral("checkmark")) {
        painter.setPen(pen);
        painter.drawPolyline(QPolygonF{QPointF(r.left() + s * 0.18, r.top() + s * 0.52),
                                       QPointF(r.left() + s * 0.42, r.top() + s * 0.76),
                                       QPointF(r.left() + s * 0.84, r.top() + s * 0.26)});
    } else if (base == QStringLiteral("person")) {
        QPainterPath p;
        p.addEllipse(QRectF(r.left() + s * 0.31, r.top() + s * 0.08, s * 0.38, s * 0.38));
        // A new subpath keeps the head unconnected to the shoulders. Their curve peaks at about
        // 0.61 of the side, below the head's lower edge at 0.46.
        p.moveTo(r.left() + s * 0.1, r.bottom() - s * 0.06);
        p.cubicTo(QPointF(r.left() + s * 0.12, r.top() + s * 0.5), QPointF(r.right() - s * 0.12, r.top() + s * 0.5),
                  QPointF(r.right() - s * 0.1, r.bottom() - s * 0.06));
        p.closeSubpath();
        if (filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
        } else {
            painter.setPen(pen);
        }
        painter.drawPath(p);
    } else {
        const QIcon icon = QIcon::fromTheme(themeIconName(base).isEmpty() ? base : themeIconName(base));
        if (!icon.isNull()) {
            // Monochrome: keep the icon's shape, paint it in the requested colour.
            QPixmap pm = icon.pixmap(QSize(int(s), int(s)), painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
            QPainter tint(&pm);
            // SourceIn weights the colour by the alpha already in the pixmap, so transparent
            // pixels stay transparent.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(pm.rect(), colour);
            // The pixmap must have no active painter when it is drawn below.
            tint.end();
            painter.drawPixmap(r.toRect(), pm);
        } else {
            // Unknown symbol: a neutral rounded mark keeps the layout and the colour visible.
            painter.setPen(pen);
            if (filled)
                painter.setBrush(colour);
            painter.drawRoundedRect(r.adjusted(s * 0.15, s * 0.15, -s * 0.15, -s * 0.15), s * 0.2, s * 0.2);
        }
    }
    painter.restore();
}

} // namespace tessary

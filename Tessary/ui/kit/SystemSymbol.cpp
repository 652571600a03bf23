#include "Tessary/ui/kit/SystemSymbol.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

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
    return names.value(name);
}

// Line drawings of the common symbols, in a square of side s at r.
QPainterPath outline(const QString& name, const QRectF& r)
{
    const double s = r.width();
    const auto at = [&r, s](double x, double y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    const auto box = [&r, s](double x, double y, double w, double h) {
        return QRectF(r.left() + x * s, r.top() + y * s, w * s, h * s);
    };
    QPainterPath p;
    if (name == QStringLiteral("plus")) {
        p.moveTo(at(0.5, 0.18)); p.lineTo(at(0.5, 0.82));
        p.moveTo(at(0.18, 0.5)); p.lineTo(at(0.82, 0.5));
    } else if (name == QStringLiteral("info.circle") || name == QStringLiteral("exclamationmark.circle")) {
        p.addEllipse(box(0.1, 0.1, 0.8, 0.8));
        const bool info = name.startsWith(QLatin1String("info"));
        p.moveTo(at(0.5, info ? 0.45 : 0.28)); p.lineTo(at(0.5, info ? 0.72 : 0.56));
        p.addEllipse(box(0.47, info ? 0.28 : 0.68, 0.06, 0.06));
    } else if (name == QStringLiteral("exclamationmark.triangle")) {
        p.moveTo(at(0.5, 0.12)); p.lineTo(at(0.9, 0.84)); p.lineTo(at(0.1, 0.84)); p.closeSubpath();
        p.moveTo(at(0.5, 0.38)); p.lineTo(at(0.5, 0.6));
        p.addEllipse(box(0.47, 0.68, 0.06, 0.06));
    } else if (name == QStringLiteral("clock")) {
        p.addEllipse(box(0.1, 0.1, 0.8, 0.8));
        p.moveTo(at(0.5, 0.26)); p.lineTo(at(0.5, 0.5)); p.lineTo(at(0.67, 0.6));
    } else if (name == QStringLiteral("envelope")) {
        p.addRoundedRect(box(0.1, 0.22, 0.8, 0.56), s * 0.08, s * 0.08);
        p.moveTo(at(0.12, 0.26)); p.lineTo(at(0.5, 0.54)); p.lineTo(at(0.88, 0.26));
    } else if (name == QStringLiteral("doc") || name == QStringLiteral("doc.text")) {
        p.moveTo(at(0.22, 0.1)); p.lineTo(at(0.58, 0.1)); p.lineTo(at(0.78, 0.3)); p.lineTo(at(0.78, 0.9));
        p.lineTo(at(0.22, 0.9)); p.closeSubpath();
        p.moveTo(at(0.34, 0.5)); p.lineTo(at(0.66, 0.5));
        p.moveTo(at(0.34, 0.66)); p.lineTo(at(0.66, 0.66));
    } else if (name == QStringLiteral("folder")) {
        p.moveTo(at(0.1, 0.24)); p.lineTo(at(0.4, 0.24)); p.lineTo(at(0.48, 0.34)); p.lineTo(at(0.9, 0.34));
        p.lineTo(at(0.9, 0.8)); p.lineTo(at(0.1, 0.8)); p.closeSubpath();
    } else if (name == QStringLiteral("tray")) {
        p.moveTo(at(0.1, 0.55)); p.lineTo(at(0.22, 0.2)); p.lineTo(at(0.78, 0.2)); p.lineTo(at(0.9, 0.55));
        p.lineTo(at(0.9, 0.82)); p.lineTo(at(0.1, 0.82)); p.closeSubpath();
        p.moveTo(at(0.1, 0.55)); p.lineTo(at(0.36, 0.55)); p.lineTo(at(0.42, 0.64)); p.lineTo(at(0.58, 0.64));
        p.lineTo(at(0.64, 0.55)); p.lineTo(at(0.9, 0.55));
    } else if (name == QStringLiteral("calendar")) {
        p.addRoundedRect(box(0.12, 0.18, 0.76, 0.7), s * 0.1, s * 0.1);
        p.moveTo(at(0.12, 0.38)); p.lineTo(at(0.88, 0.38));
        p.moveTo(at(0.32, 0.1)); p.lineTo(at(0.32, 0.24));
        p.moveTo(at(0.68, 0.1)); p.lineTo(at(0.68, 0.24));
    } else if (name == QStringLiteral("lock")) {
        p.addRoundedRect(box(0.2, 0.44, 0.6, 0.44), s * 0.08, s * 0.08);
        p.moveTo(at(0.32, 0.44)); p.lineTo(at(0.32, 0.3));
        p.arcTo(box(0.32, 0.12, 0.36, 0.36), 180, -180);
        p.lineTo(at(0.68, 0.44));
    } else if (name == QStringLiteral("magnifyingglass")) {
        p.addEllipse(box(0.12, 0.12, 0.52, 0.52));
        p.moveTo(at(0.56, 0.56)); p.lineTo(at(0.86, 0.86));
    } else if (name == QStringLiteral("trash")) {
        p.moveTo(at(0.14, 0.24)); p.lineTo(at(0.86, 0.24));
        p.moveTo(at(0.38, 0.24)); p.lineTo(at(0.4, 0.12)); p.lineTo(at(0.6, 0.12)); p.lineTo(at(0.62, 0.24));
        p.moveTo(at(0.22, 0.24)); p.lineTo(at(0.28, 0.88)); p.lineTo(at(0.72, 0.88)); p.lineTo(at(0.78, 0.24));
    } else if (name == QStringLiteral("globe")) {
        p.addEllipse(box(0.1, 0.1, 0.8, 0.8));
        p.addEllipse(box(0.32, 0.1, 0.36, 0.8));
        p.moveTo(at(0.1, 0.5)); p.lineTo(at(0.9, 0.5));
    } else if (name == QStringLiteral("star")) {
        for (int i = 0; i < 10; ++i) {
            const double angle = -M_PI / 2 + i * M_PI / 5;
            const double radius = (i % 2 == 0 ? 0.42 : 0.18);
            const QPointF point = at(0.5 + radius * std::cos(angle), 0.53 + radius * std::sin(angle));
            i == 0 ? p.moveTo(point) : p.lineTo(point);
        }
        p.closeSubpath();
    } else if (name == QStringLiteral("message") || name == QStringLiteral("bubble.left")) {
        p.addRoundedRect(box(0.1, 0.16, 0.8, 0.56), s * 0.16, s * 0.16);
        p.moveTo(at(0.3, 0.72)); p.lineTo(at(0.24, 0.88)); p.lineTo(at(0.44, 0.72));
    } else if (name == QStringLiteral("phone")) {
        // A handset: earpiece top left, mouthpiece bottom right.
        p.moveTo(at(0.22, 0.14)); p.lineTo(at(0.36, 0.14)); p.lineTo(at(0.42, 0.32)); p.lineTo(at(0.33, 0.40));
        p.quadTo(at(0.45, 0.58), at(0.60, 0.67)); p.lineTo(at(0.68, 0.58)); p.lineTo(at(0.86, 0.64));
        p.lineTo(at(0.86, 0.78)); p.quadTo(at(0.86, 0.88), at(0.74, 0.88));
        p.cubicTo(at(0.40, 0.84), at(0.16, 0.60), at(0.12, 0.26)); p.quadTo(at(0.12, 0.14), at(0.22, 0.14));
        p.closeSubpath();
    }
    return p;
}

} // namespace

void SystemSymbol::paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour,
                         double points, bool bold)
{
    const double s = side(points);
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, std::max(1.2, points * (bold ? 0.12 : 0.09)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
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
    } else if (base == QStringLiteral("chevron.left")) {
        const QRectF g = r.adjusted(s * 0.30, s * 0.18, -s * 0.34, -s * 0.18);
        painter.setPen(pen);
        painter.drawPolyline(QPolygonF{g.topRight(), QPointF(g.left(), g.center().y()), g.bottomRight()});
    } else if (base == QStringLiteral("checkmark")) {
        painter.setPen(pen);
        painter.drawPolyline(QPolygonF{QPointF(r.left() + s * 0.18, r.top() + s * 0.52),
                                       QPointF(r.left() + s * 0.42, r.top() + s * 0.76),
                                       QPointF(r.left() + s * 0.84, r.top() + s * 0.26)});
    } else if (base == QStringLiteral("person")) {
        QPainterPath p;
        p.addEllipse(QRectF(r.left() + s * 0.31, r.top() + s * 0.08, s * 0.38, s * 0.38));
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
    } else if (QPainterPath path = outline(base, r); !path.isEmpty()) {
        painter.setPen(pen);
        if (filled)
            painter.setBrush(colour);
        painter.drawPath(path);
    } else {
        const QIcon icon = QIcon::fromTheme(themeIconName(base).isEmpty() ? base : themeIconName(base));
        if (!icon.isNull()) {
            // Monochrome: keep the icon's shape, paint it in the requested colour.
            QPixmap pm = icon.pixmap(QSize(int(s), int(s)), painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
            QPainter tint(&pm);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(pm.rect(), colour);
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

QIcon SystemSymbol::icon(const QString& name, const QColor& colour, double points)
{
    // Drawn at twice the size so it stays sharp on high-density screens.
    const int px = int(std::ceil(side(points)));
    QPixmap pm(px * 2, px * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    paint(painter, QRectF(0, 0, px, px), name, colour, points);
    painter.end();
    return QIcon(pm);
}

} // namespace tessary

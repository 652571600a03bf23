#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace tessary {

// Draws a named symbol glyph (the kit's symbol names) centred in a box, at a font-like point size.
struct SystemSymbol {
    static void paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour, double points,
                      bool bold = false);
    // The glyph as an icon for buttons.
    static QIcon icon(const QString& name, const QColor& colour, double points);
    // The square a glyph of that point size occupies.
    static double side(double points) { return points * 1.15; }
    // The point size whose glyph fills a square of `side`.
    static double points(double side) { return side / 1.15; }
};

} // namespace tessary

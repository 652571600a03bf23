#pragma once

#include "Tessary/ui/style/Theme.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

namespace tessary {

// Shapes every kit component draws: rounded rectangles with smooth corners and inner hairlines.
struct KitPainting {
    // A rounded rectangle whose corners ease into the sides (a squircle-like curve).
    static QPainterPath continuousRect(const QRectF& rect, double radius);
    static void fill(QPainter& painter, const QRectF& rect, double radius, const QColor& colour);
    // A 1-point line drawn inside the shape's edge.
    static void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour);
    // A colour at a fraction of its own opacity.
    static QColor faded(QColor colour, double opacity);
    static DynamicColour faded(DynamicColour colour, double opacity);
    // True when the text has nothing but white space and line breaks.
    static bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }
};

} // namespace tessary

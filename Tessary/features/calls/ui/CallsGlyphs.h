#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace tessary {

// The glyphs of the calls screens the kit's symbol set does not hold ("play.fill",
// "pause.fill", "gobackward.10", "goforward.10", "square.and.arrow.up", "circle.grid.3x3.fill",
// "phone.badge.waveform", "phone", "delete.left", "link", "arrow.down", "sparkle"); any other
// name is drawn by the kit.
struct CallsGlyphs {
    static void paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour);
    static QIcon icon(const QString& name, const QColor& colour, int side);
};

} // namespace tessary

#pragma once

#include <QRectF>

class QPainter;

namespace tessary {

// The chat's painted decoration.
struct ConversationDecoration {
    // A soft wash of the theme's sage in a box about three times as wide as tall; stronger in light
    // mode. `top` draws the copy of the top-leading corner, else the bottom-trailing one.
    static void cornerWash(QPainter& painter, const QRectF& box, bool dark, bool top);
    // The top bar's band: opaque, fading out over its last 24 points.
    static void band(QPainter& painter, double width, double height);
};

} // namespace tessary

/*
 * Paints the soft corner wash and the fading band laid over the top of the chat.
 */
#include "Tessary/features/chat/ui/ConversationDecoration.h"

#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Palette.h"

#include <QLinearGradient>
#include <QPainter>

namespace tessary {

void ConversationDecoration::cornerWash(QPainter& painter, const QRectF& box, bool dark, bool top)
{
    // The kit's wash fades out inside its own bounds, so the box never shows as an edge.
    painter.save();
    // Multiplies rather than replaces, so a painter already at half opacity draws the light wash
    // at 0.15.
    painter.setOpacity(painter.opacity() * (dark ? 0.09 : 0.3));
    WatercolorCanvas::drawWash(painter, box, top);
    painter.restore();
}

void ConversationDecoration::band(QPainter& painter, double width, double height)
{
    constexpr double fade = 24;
    const QColor solid = Palette::background().current();
    QColor clear = solid;
    clear.setAlpha(0);
    // A 60-high band is solid to 36 and fades from there to 60; below 24 there is no solid part
    // and the fade starts above zero.
    painter.fillRect(QRectF(0, 0, width, std::max(0.0, height - fade)), solid);
    QLinearGradient gradient(0, height - fade, 0, height);
    gradient.setColorAt(0, solid);
    gradient.setColorAt(1, clear);
    painter.fillRect(QRectF(0, height - fade, width, fade), gradient);
}

} // namespace tessary

#include "Tessary/features/chat/ui/ConversationDecoration.h"

#include "Tessary/ui/style/Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace tessary {

void ConversationDecoration::cornerWash(QPainter& painter, const QRectF& box, bool dark, bool top)
{
    const QPointF centre = top ? QPointF(box.left() + box.width() * 0.25, box.top() + box.height() * 0.2)
                               : QPointF(box.right() - box.width() * 0.25, box.bottom() - box.height() * 0.2);
    QRadialGradient wash(centre, box.width() * 0.6);
    QColor tint = Palette::sage();
    tint.setAlphaF(dark ? 0.09 : 0.3);
    wash.setColorAt(0, tint);
    tint.setAlpha(0);
    wash.setColorAt(1, tint);
    painter.fillRect(box, wash);
}

void ConversationDecoration::band(QPainter& painter, double width, double height)
{
    constexpr double fade = 24;
    const QColor solid = Palette::background().current();
    QColor clear = solid;
    clear.setAlpha(0);
    painter.fillRect(QRectF(0, 0, width, std::max(0.0, height - fade)), solid);
    QLinearGradient gradient(0, height - fade, 0, height);
    gradient.setColorAt(0, solid);
    gradient.setColorAt(1, clear);
    painter.fillRect(QRectF(0, height - fade, width, fade), gradient);
}

} // namespace tessary

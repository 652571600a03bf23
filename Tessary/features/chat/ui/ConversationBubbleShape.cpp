/*
 * Draws the outgoing bubble's outline, body and tail joined in one path, and caps bubble widths.
 */
#include "Tessary/features/chat/ui/ConversationBubbleShape.h"

#include "Tessary/features/chat/ChatStyle.h"
#include "Tessary/ui/kit/KitPainting.h"

#include <algorithm>

namespace tessary {

QPainterPath conversationOutgoingBubble(const QRectF& r, double cornerRadius)
{
    const QRectF b(r.x(), r.y(), std::max(0.0, r.width() - ChatStyle::tailWidth), r.height());
    // A 30-high body caps its corners at 15, a half circle at each end.
    QPainterPath path = KitPainting::continuousRect(b, std::min(cornerRadius, b.height() / 2));
    if (b.width() > 8 && b.height() > 12) {
        QPainterPath tail;
        tail.moveTo(b.right() - 3, b.bottom() - 15);
        tail.cubicTo(QPointF(b.right(), b.bottom() - 7), QPointF(r.right() - 2, r.bottom() - 3),
                     QPointF(r.right(), r.bottom() - 1));
        tail.cubicTo(QPointF(b.right() - 2, b.bottom()), QPointF(b.right() - 7, b.bottom() - 1),
                     QPointF(b.right() - 10, b.bottom() - 4));
        tail.closeSubpath();
        path.addPath(tail);
    }
    // The tail overlaps the body; the default odd-even rule would leave that shared area unfilled.
    path.setFillRule(Qt::WindingFill);
    return path;
}

double conversationBubbleWidth(double offered, double fraction, double contentWidth)
{
    // A row of 500 at fraction 0.8 allows 400; content of 120 keeps it at 120.
    return std::min(offered * fraction, contentWidth);
}

} // namespace tessary

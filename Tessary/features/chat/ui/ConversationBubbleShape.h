#pragma once

#include <QPainterPath>
#include <QRectF>

namespace tessary {

// The outline of the user's own bubble: a rounded body that leaves its rightmost 8 points to a
// small tail at the lower trailing corner. A bubble too small for a tail has none.
QPainterPath conversationOutgoingBubble(const QRectF& rect, double cornerRadius);

// The widest a bubble may be in a row of `offered` points: the row's fraction, and never wider
// than its content.
double conversationBubbleWidth(double offered, double fraction, double contentWidth);

} // namespace tessary

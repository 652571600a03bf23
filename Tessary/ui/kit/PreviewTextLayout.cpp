/*
 * Lays text out with QTextLayout inside a fixed box and keeps the result for drawing. set does the
 * work and has to come before draw, which does nothing while there is no layout.
 */
#include "Tessary/ui/kit/PreviewTextLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace tessary {

PreviewTextLayout::PreviewTextLayout() = default;
// Defined here because the unique_ptr's deleter needs the full QTextLayout type, which the header
// only declares.
PreviewTextLayout::~PreviewTextLayout() = default;

bool PreviewTextLayout::set(const QString& text, const QFont& font, QSizeF box, QTextOption::WrapMode wrap)
{
    // clear() keeps the font, box and wrapping, so the test of layout_ is what makes the next set
    // lay out again, even for empty text.
    if (layout_ && box == box_ && wrap == wrap_ && font == font_ && text == text_)
        return false;
    text_ = text;
    font_ = font;
    box_ = box;
    wrap_ = wrap;
    // Each replacement is one character for one, so laidLength counts positions in the caller's
    // text too.
    QString shown = text;
    shown.replace(u'\r', u' ');
    shown.replace(u'\n', QChar::LineSeparator);
    layout_ = std::make_unique<QTextLayout>(shown, font);
    QTextOption option;
    option.setWrapMode(wrap);
    layout_->setTextOption(option);
    const double leading = QFontMetricsF(font).leading();
    double y = -leading;
    layout_->beginLayout();
    // Lines past the box's bottom are never laid out: the rest of the text costs nothing.
    while (y < box.height()) {
        QTextLine line = layout_->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        y = std::ceil(y + leading);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout_->endLayout();
    return true;
}

void PreviewTextLayout::clear()
{
    layout_.reset();
    text_.clear();
}

int PreviewTextLayout::lineCount() const
{
    return layout_ ? layout_->lineCount() : 0;
}

qsizetype PreviewTextLayout::laidLength() const
{
    if (!layout_ || layout_->lineCount() == 0)
        return 0;
    const QTextLine last = layout_->lineAt(layout_->lineCount() - 1);
    return last.textStart() + last.textLength();
}

void PreviewTextLayout::draw(QPainter& painter, QPointF topLeft) const
{
    if (!layout_)
        return;
    painter.save();
    // The last line may reach past the box's bottom; intersecting cuts it there and keeps the clip
    // the painter already has.
    painter.setClipRect(QRectF(topLeft, box_), Qt::IntersectClip);
    layout_->draw(&painter, topLeft);
    painter.restore();
}

} // namespace tessary

#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextOption>

#include <memory>

class QPainter;
class QTextLayout;

namespace tessary {

// A few lines of outside text drawn small, as a file's start on a card or a tile. The text is laid
// out when it, its font, its box or its wrapping changes, and only as far as the box shows, so a
// paint only draws what is laid out. Line breaks start lines; lines are spaced as
// `QPainter::drawText` spaces them.
class PreviewTextLayout {
public:
    PreviewTextLayout();
    ~PreviewTextLayout();

    // Lays `text` out in a box of `box` when anything changed; true when it laid out.
    bool set(const QString& text, const QFont& font, QSizeF box, QTextOption::WrapMode wrap);
    void clear();
    bool isEmpty() const { return !layout_; }
    const QString& text() const { return text_; }
    // The lines laid out: those the box shows, the last one perhaps in part.
    int lineCount() const;
    // How much of the text they hold.
    qsizetype laidLength() const;
    // The lines in the painter's pen, clipped to the box at `topLeft`.
    void draw(QPainter& painter, QPointF topLeft) const;

private:
    QString text_;
    QFont font_;
    QSizeF box_;
    QTextOption::WrapMode wrap_ = QTextOption::WordWrap;
    std::unique_ptr<QTextLayout> layout_;
};

} // namespace tessary

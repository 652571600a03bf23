#pragma once

#include <QFont>
#include <QString>

#include <vector>

class QAbstractItemDelegate;
class QAbstractItemView;
class QAbstractItemModel;
class QListView;
class QWidget;
class QColor;
class QModelIndex;
class QPainter;
class QRect;

namespace tessary {

// Text drawing shared by the painted rows of the Google lists. Outside text is always drawn as
// plain text, never read as markup.
struct GoogleListRows {
    // `text` wrapped to `width` in at most `maxLines` lines, the last one elided when text remains.
    static std::vector<QString> wrap(const QFont& font, const QString& text, int width, int maxLines);
    // The height of `lines` lines of `font`.
    static int linesHeight(const QFont& font, int lines);
    // Draws the wrapped text with its top-left at `x`, `y`; answers the height drawn.
    static int draw(QPainter& painter, int x, int y, int width, const QFont& font, const QColor& colour,
                    const QString& text, int maxLines);
    // A list of painted rows over `model`, drawn by `delegate`: scrolled by pixels, never edited,
    // without a frame or a sideways scroll bar.
    static QListView* list(QAbstractItemModel* model, QAbstractItemDelegate* delegate, QWidget* parent);
    // Whether the row stands in the view's visible area.
    static bool onScreen(const QAbstractItemView* view, const QModelIndex& index);
};

} // namespace tessary

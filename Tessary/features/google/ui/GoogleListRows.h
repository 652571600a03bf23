#pragma once

#include "TessaryCore/base/ListRows.h"

#include <QFont>
#include <QString>

#include <optional>
#include <vector>

class QColor;
class QPainter;
class QRect;

namespace tessary {

// Text drawing shared by the painted rows of the Google lists (each a PaintedListView). Outside
// text is always drawn as plain text, never read as markup.
struct GoogleListRows {
    // `text` wrapped to `width` in at most `maxLines` lines, the last one elided when text remains.
    static std::vector<QString> wrap(const QFont& font, const QString& text, int width, int maxLines);
    // The height of `lines` lines of `font`.
    static int linesHeight(const QFont& font, int lines);
    // Draws the wrapped text with its top-left at `x`, `y`; answers the height drawn.
    static int draw(QPainter& painter, int x, int y, int width, const QFont& font, const QColor& colour,
                    const QString& text, int maxLines);
    // The progress row of every Google list: its text centred in the kit's secondary colour.
    static void drawProgress(QPainter& painter, const QRect& rect, const QString& text);
    static int progressHeight();
};

// A list model whose last row may be the progress row ("Loading more …"): it comes, changes and goes
// on its own, without touching the rows before it. The rows before it may follow a store's RowChanges.
class GoogleProgressRows : public ListRows {
    Q_OBJECT
public:
    // The progress row's text; none while there is none.
    const std::optional<QString>& progress() const { return progress_; }

protected:
    using ListRows::ListRows;
    // Shows, changes or removes the progress row after the `rows` before it.
    void setProgress(std::optional<QString> text, int rows);
    // Inside a reset of the model: the row is taken as it is, without announcing it.
    void resetProgress(std::optional<QString> text) { progress_ = std::move(text); }
    int progressRows() const { return progress_ ? 1 : 0; }
    // What the progress row answers for a role.
    QVariant progressData(int role) const;

private:
    std::optional<QString> progress_;
};

} // namespace tessary

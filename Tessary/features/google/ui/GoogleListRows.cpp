/*
 * Wraps and paints text for the Google lists and keeps the optional progress row at the end of
 * their models. draw takes its lines from wrap and its height from linesHeight, so the height it
 * answers fits the lines it painted. setProgress announces the row to attached views, and
 * progressData supplies its text.
 */
#include "Tessary/features/google/ui/GoogleListRows.h"

#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace tessary {

std::vector<QString> GoogleListRows::wrap(const QFont& font, const QString& source, int width, int maxLines)
{
    std::vector<QString> out;
    if (source.isEmpty() || maxLines <= 0 || width <= 0)
        return out;
    QString text = source;
    // QTextLayout starts a new line at a line separator but not at a plain newline, so newlines
    // are exchanged first.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetrics metrics(font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text: with maxLines 2, "a", "b" and "c"
        // on separate lines become "a" and "b c", elided if too wide.
        if (int(out.size()) == maxLines - 1) {
            QString rest = text.mid(line.textStart());
            rest.replace(QChar::LineSeparator, u' ');
            out.push_back(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        out.push_back(text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator));
    }
    layout.endLayout();
    return out;
}

int GoogleListRows::linesHeight(const QFont& font, int lines)
{
    const QFontMetrics metrics(font);
    // Leading counts between lines, not after the last: at height 16 and line spacing 18, three
    // lines take 16 + 36 = 52.
    return lines <= 0 ? 0 : metrics.height() + (lines - 1) * metrics.lineSpacing();
}

int GoogleListRows::draw(QPainter& painter, int x, int y, int width, const QFont& font, const QColor& colour,
                         const QString& text, int maxLines)
{
    const auto lines = wrap(font, text, width, maxLines);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(colour);
    int top = y;
    for (const QString& line : lines) {
        painter.drawText(QRect(x, top, width, metrics.height()), Qt::AlignLeft | Qt::TextSingleLine, line);
        top += metrics.lineSpacing();
    }
    return linesHeight(font, int(lines.size()));
}

void GoogleListRows::drawProgress(QPainter& painter, const QRect& rect, const QString& text)
{
    painter.save();
    painter.setFont(MiniDesignText::font(TextStyle::footnote));
    painter.setPen(Palette::secondaryLabel().current());
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

int GoogleListRows::progressHeight()
{
    return 44;
}

void GoogleProgressRows::setProgress(std::optional<QString> text, int rows)
{
    if (text == progress_)
        return;
    if (!progress_) {
        beginInsertRows({}, rows, rows);
        // The text changes between begin and end because progressRows counts it: with 5 rows
        // before it, the model grows from 5 to 6 inside the announcement.
        progress_ = std::move(text);
        endInsertRows();
    } else if (!text) {
        beginRemoveRows({}, rows, rows);
        progress_.reset();
        endRemoveRows();
    } else {
        progress_ = std::move(text);
        emit dataChanged(index(rows), index(rows));
    }
}

QVariant GoogleProgressRows::progressData(int role) const
{
    if (progress_ && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
        return *progress_;
    return {};
}

} // namespace tessary

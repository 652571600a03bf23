#pragma once

#include <QString>

namespace tessary::MiniAppHTMLBudget {

// The rich-text layout's cost grows faster than the markup for some shapes (nested tables double it
// with every level, deep nesting and long unbroken words grow it with the square), so an HTML body is
// brought within a budget before it is laid out: at most `maxCharacters` of it, tags nested at most
// `maxDepth` deep and tables at most `maxTableDepth` deep (deeper tags are left out, their text
// stays), and long unbroken runs of text broken (see breakLongRuns). Comments are left out.
inline constexpr qsizetype maxCharacters = 1024 * 1024;
inline constexpr int maxDepth = 128;
inline constexpr int maxTableDepth = 6;
inline constexpr int maxRun = 80;

struct Result {
    QString html;
    bool cut = false; // the body was longer than the budget
};

Result prepare(const QString& html);

// Gives every run of `maxRun` characters without a space a break opportunity (a zero-width space),
// so a long unbroken word wraps instead of costing the layout the square of its length. In HTML
// text a character reference ("&amp;") is never split.
QString breakLongRuns(QStringView text, bool inHTML = false);

} // namespace tessary::MiniAppHTMLBudget

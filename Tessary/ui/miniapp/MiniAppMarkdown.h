#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tessary::MiniAppMarkdown {

// GitHub-flavoured Markdown with every raw HTML block and inline tag cut out, written back as
// CommonMark; none when the parser gives no document or no text (the caller then shows the
// source as escaped plain text, never as it came).
// With `maxRun` above 0, every run of that many characters without a space in ordinary text (not
// code) gets a zero-width space, so the layout wraps it instead of paying the square of its length.
std::optional<QString> sanitize(const QString& text, int maxRun = 0);

// How much of a Markdown body the reader lays out. Past a limit the rest is left out and the
// result says so; the parse itself is linear, what follows it is bounded here.
struct Budget {
    // Lists and quotes inside one another; deeper ones show their text at the deepest level.
    int maxNesting = 12;
    // Table cells in all (a row counts as one), and columns of one table.
    int maxCells = 10000;
    int maxColumns = 64;
    // Pictures named; more are left out.
    int maxPictures = 100;
    int maxElements = 40000;
    // Emphasis, links and code spans in one block; the layout's cost grows with the square of a
    // block's format changes, so past it their text stays plain.
    int maxInlinePerBlock = 500;
    qsizetype maxTextCharacters = 512 * 1024;
    int maxRun = 80;
};

// A body as the reader shows it: the HTML subset the reader's document is made from.
struct Rendered {
    QString html;
    // Pictures to fetch, resolved, in order; each passed the picture rule.
    QList<QUrl> pictures;
    // Pictures the rule refused, which are not shown.
    int refusedPictures = 0;
    bool cut = false;
};

// Parses `text` with cmark-gfm (tables, strikethrough, autolinks, task lists), leaves out every
// piece of raw HTML, and writes the rest as HTML within `budget`: links only where `allowsLink`
// takes them and pictures only where `allowsImage` does, both resolved against `base`. Stops when
// `stop` says so (its time is up), with what it has. None when the parser gives no document.
std::optional<Rendered> render(const QString& text, const std::optional<QUrl>& base, const Budget& budget,
                               const std::function<bool()>& stop, const std::function<bool(const QUrl&)>& allowsLink,
                               const std::function<bool(const QUrl&)>& allowsImage);

} // namespace tessary::MiniAppMarkdown

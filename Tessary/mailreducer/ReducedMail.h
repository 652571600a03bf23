#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// How much of a mail's HTML is kept. Past any limit the rest is left out and the result says so:
// the layout's cost grows with the square of some shapes (spanned and nested tables, many cells),
// so these bound what the reader ever lays out.
struct MailReductionBudget {
    // Elements kept in all; past it their text stays without them.
    int maxElements = 20000;
    // Kept elements inside one another; deeper ones keep only their text.
    int maxDepth = 48;
    // Tables inside tables; deeper ones keep their cells' text, a row to a line.
    int maxTableDepth = 4;
    // A cell's colspan and rowspan at most.
    int maxSpan = 100;
    // The cells of every table together, each counted by the columns times the rows it spans;
    // past it spans count one, and past `maxCells` the rest of a table is left out.
    qint64 maxCellArea = 10000;
    int maxCells = 10000;
    // Cells of one row; the rest of the row is left out.
    int maxColumns = 100;
    // Inline elements (bold, links, fonts…) in one block; the layout's cost grows with the square
    // of a block's format changes, so past it their text stays without them.
    int maxInlinePerBlock = 500;
    // Pictures given as data: addresses, and their bytes in all (before decoding).
    int maxPictures = 32;
    qint64 maxPictureBytes = 8LL * 1024 * 1024;
    // Characters of text kept.
    qsizetype maxTextCharacters = 512 * 1024;
    // A run of this many characters without a space gets a break opportunity.
    int maxRun = 80;
    // Length of a style attribute read at most.
    qsizetype maxStyleCharacters = 1024;
};

// A mail's HTML brought to a safe subset (Reduction.cpp): no script, style sheet, link, form,
// frame or outside picture; a short list of elements with a short list of attributes each; only
// web and mail links. Pictures given inline are taken out of the markup: each `<img>` keeps the
// name "reader-picture:<n>" of its bytes in `pictures`.
struct ReducedMail {
    QString html;
    std::vector<QByteArray> pictures;
    // Something was left out for the budget.
    bool cut = false;

    static QString pictureName(qsizetype index) { return QStringLiteral("reader-picture:") + QString::number(index); }

    // What the reducing helper writes and its caller reads: a head line, the markup's UTF-8, and
    // each picture as a length line and its bytes. `read` refuses anything but that shape, and
    // anything larger than `maxBytes` in all.
    QByteArray write() const;
    static std::optional<ReducedMail> read(const QByteArray& bytes, qsizetype maxBytes);

    bool operator==(const ReducedMail&) const = default;
};

namespace MailReduction {

// Reduces `html` (UTF-8). The parse is the HTML5 parser's, whose cost on hostile markup is out of
// our hands: run it where it can be stopped (the reducing helper) unless the input is small.
ReducedMail reduce(QByteArrayView html, const MailReductionBudget& budget = {});

// The text of markup without its tags, comments, scripts and style sheets, with the common
// character references read: what a mail shows when its markup cannot be reduced in time. Never
// markup; linear in the input.
QString textOf(QStringView html);

} // namespace MailReduction

} // namespace tessary

#pragma once

#include "tests/support/ImageFixtures.h"

#include <QByteArray>
#include <QString>

namespace tessary::test {

// Mail bodies, Markdown and answers that cost far more to show than they weigh, made on the spot
// (nothing large is kept in the repository). Each takes the count that makes it hostile; tests
// pass small counts and check the limits, the benchmarks pass the counts that froze the window.
struct HostileContent {
    static QString repeated(const QString& piece, qsizetype times)
    {
        QString out;
        out.reserve(piece.size() * times);
        for (qsizetype i = 0; i < times; ++i)
            out += piece;
        return out;
    }

    // ---- mail HTML ----

    // A table of `rows` rows whose one cell spans `span` columns and rows.
    static QString spannedTable(int rows, int span)
    {
        const QString cell = QStringLiteral("<tr><td colspan=\"%1\" rowspan=\"%1\">x</td></tr>").arg(span);
        return QStringLiteral("<table>") + repeated(cell, rows) + QStringLiteral("</table><p>after</p>");
    }

    enum class Rules { universal, descendant, attribute };
    // A style sheet of `count` rules of one shape, and a little text for it to apply to.
    static QString styleSheet(int count, Rules shape)
    {
        const QString rule = shape == Rules::universal    ? QStringLiteral("*{}")
                             : shape == Rules::descendant ? QStringLiteral("div p span a b i{color:red}")
                                                          : QStringLiteral("[a=\"b\"][c~=\"d\"]{color:red}");
        return QStringLiteral("<style>") + repeated(rule, count) + QStringLiteral("</style>")
               + repeated(QStringLiteral("<div><p><span a=\"b\">styled</span></p></div>"), 50);
    }

    static QString nestedTables(int depth)
    {
        return repeated(QStringLiteral("<table><tr><td>"), depth) + QStringLiteral("deep");
    }

    static QString tableRows(int rows)
    {
        return QStringLiteral("<table>") + repeated(QStringLiteral("<tr><td>a</td><td>b</td></tr>"), rows)
               + QStringLiteral("</table>");
    }

    static QString rowOfCells(int cells)
    {
        return QStringLiteral("<table><tr>") + repeated(QStringLiteral("<td>c</td>"), cells)
               + QStringLiteral("</tr></table>");
    }

    // One word of `characters` letters without a place to break it.
    static QString oneWord(qsizetype characters)
    {
        return QStringLiteral("<p>") + QString(characters, u'w') + QStringLiteral("</p>");
    }

    // One paragraph of ordinary words, `characters` long.
    static QString paragraph(qsizetype characters)
    {
        const QString words = QStringLiteral("lorem ipsum dolor sit amet ");
        return QStringLiteral("<p>") + repeated(words, characters / words.size() + 1).left(characters)
               + QStringLiteral("</p>");
    }

    // `count` data: pictures of `side` pixels square (small by default), each a different picture
    // (so no two share one decode).
    static QString dataPictures(int count, int side = 24)
    {
        const QByteArray png = ImageFixtures::encode(ImageFixtures::solid(side, side), "PNG").toBase64();
        QString out;
        for (int i = 0; i < count; ++i)
            out += QStringLiteral("<img alt=\"%1\" src=\"data:image/png;base64,%2\">")
                       .arg(i)
                       .arg(QString::fromLatin1(png));
        return out;
    }

    static QString remotePictures(int count, const QString& base = QStringLiteral("https://pictures.example"))
    {
        QString out;
        for (int i = 0; i < count; ++i)
            out += QStringLiteral("<img src=\"%1/%2.png\" width=\"600\" height=\"400\">").arg(base).arg(i);
        return out;
    }

    // A style-sheet link between two paragraphs; the second must still be shown.
    static QString linkedStyleSheet()
    {
        return QStringLiteral(
            "<p>Before</p><link rel=\"stylesheet\" href=\"https://style.example/a.css\"><p>After</p>");
    }

    // Formatting tags with distinct attributes, each followed by a paragraph: a parser rebuilds
    // every open one for every paragraph.
    static QString reopenedFormatting(int count)
    {
        QString out;
        for (int i = 0; i < count; ++i)
            out += QStringLiteral("<b class=\"c%1\"><p>x").arg(i);
        return out;
    }

    static QString nestedBlocks(int depth) { return repeated(QStringLiteral("<div>"), depth) + QStringLiteral("deep"); }

    // ---- plain text ----

    static QString lines(int count) { return repeated(QStringLiteral("a line of mail\n"), count); }
    static QString plainText(qsizetype characters) { return paragraph(characters).mid(3, characters); }

    // ---- Markdown ----

    // Lists nested `depth` deep on one line.
    static QString nestedLists(int depth) { return repeated(QStringLiteral("- "), depth) + QStringLiteral("deep\n"); }
    static QString nestedQuotes(int depth) { return QString(depth, u'>') + QStringLiteral(" deep\n"); }

    static QString markdownTableRows(int rows)
    {
        return QStringLiteral("| a | b |\n|---|---|\n") + repeated(QStringLiteral("| x | y |\n"), rows);
    }

    static QString markdownTableColumns(int columns)
    {
        return repeated(QStringLiteral("|a"), columns) + QStringLiteral("|\n") + repeated(QStringLiteral("|-"), columns)
               + QStringLiteral("|\n") + repeated(QStringLiteral("|x"), columns) + QStringLiteral("|\n");
    }

    static QString codeLine(qsizetype characters)
    {
        return QStringLiteral("```\n") + QString(characters, u'c') + QStringLiteral("\n```\n");
    }

    // A pull-request body as people write them: headings, paragraphs with links and emphasis,
    // lists, tables, code and some raw HTML, repeated to `characters`.
    static QString markdownBody(qsizetype characters)
    {
        const QString chunk = QStringLiteral(
            "## Changes\n\nThis **change** moves the [parser](https://example.com/p) off the window thread and keeps "
            "`decode()` within its budget. <details><summary>Notes</summary>hidden</details>\n\n"
            "- [x] tests pass\n- [ ] docs\n\n| file | lines |\n|---|---|\n| a.cpp | 12 |\n\n"
            "```cpp\nint main() { return 0; }\n```\n\n> quoted ~~old~~ text https://example.com/auto\n\n");
        return repeated(chunk, characters / chunk.size() + 1).left(characters);
    }

    // ---- answers ----

    // A calendar page of `count` events, as the Google calendar endpoint answers it.
    static QByteArray calendarPage(int count, const QString& nextToken = {})
    {
        QByteArray out = "{\"events\":[";
        out.reserve(qsizetype(count) * 30 + 64);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                out += ',';
            out += "{\"id\":\"e" + QByteArray::number(i) + "\"}";
        }
        out += ']';
        if (!nextToken.isEmpty())
            out += ",\"nextPageToken\":\"" + nextToken.toUtf8() + '"';
        return out + '}';
    }
};

} // namespace tessary::test

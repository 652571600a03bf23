#pragma once

#include "TessaryCore/google/NativeGoogleDocument.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <variant>
#include <vector>

namespace tessary {

// The rows a document body or tab shows: styled paragraphs, tables of cell texts and tables of
// contents, within fixed limits on elements, characters, rows, cells and nesting, and whether
// the preview shows less than the document holds.
struct NativeGoogleDocumentContent {
    enum class Style { title, heading, body };
    struct Span {
        QString text;
        bool bold = false;
        bool italic = false;
        std::optional<QUrl> link;
    };
    struct Paragraph {
        Style style = Style::body;
        // "• " for a bulleted paragraph, whatever its level.
        QString prefix;
        std::vector<Span> spans;
    };
    struct Table {
        std::vector<std::vector<QString>> rows;
    };
    struct Contents {
        QString text;
    };
    using Row = std::variant<Paragraph, Table, Contents>;

    std::vector<Row> rows;
    bool limited = false;

    static constexpr qsizetype maxElements = 200;
    static constexpr qint64 maxCharacters = 100000;
    static constexpr qint64 elementCharacters = 10000;
    static constexpr qsizetype maxTableRows = 200;
    static constexpr qsizetype maxCells = 26;
    static constexpr qint64 maxDepth = 20;

    static NativeGoogleDocumentContent build(const std::vector<NativeGoogleDocument::Element>& content);
};

} // namespace tessary

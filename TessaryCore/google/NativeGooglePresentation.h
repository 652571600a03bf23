/*
 * Mirrors the nested data of a presentation, keeping only the ids, the title and the fields that
 * lead to text. Slides hold elements, and an element can hold a shape, a table or a group whose
 * children are elements again. Most levels are optional, so a reader has to test them before going
 * deeper; a missing level means no text, not an error. NativeGoogleSlideText and the text methods
 * do that walk.
 */
#pragma once

#include "TessaryCore/google/NativeGoogleDocument.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// A Google Slides presentation, cut down to the text of each slide.
struct NativeGooglePresentation {
    struct Element {
        struct Text {
            struct Run {
                struct TextRun {
                    std::optional<QString> content{};
                    TESSARY_JSON_FIELDS(TextRun, content)
                };
                // A run without textRun, or with one that lacks content, adds nothing to the text.
                std::optional<TextRun> textRun{};
                TESSARY_JSON_FIELDS(Run, textRun)
            };
            std::optional<std::vector<Run>> textElements{};
            TESSARY_JSON_FIELDS(Text, textElements)
        };
        struct Shape {
            std::optional<Text> text{};
            TESSARY_JSON_FIELDS(Shape, text)
        };
        struct Table {
            struct Row {
                struct Cell {
                    std::optional<Text> text{};
                    TESSARY_JSON_FIELDS(Cell, text)
                };
                std::optional<std::vector<Cell>> tableCells{};
                TESSARY_JSON_FIELDS(Row, tableCells)
            };
            std::optional<std::vector<Row>> tableRows{};
            TESSARY_JSON_FIELDS(Table, tableRows)
        };
        struct Group {
            // Element is still incomplete here. A vector may name it because the children live in
            // separate storage, whereas a direct Element member could not compile.
            std::optional<std::vector<Element>> children{};
            TESSARY_JSON_FIELDS(Group, children)
        };

        // The three are read independently and in this order: shape text, table cells, then the
        // group's children.
        std::optional<Shape> shape{};
        std::optional<Table> table{};
        std::optional<Group> elementGroup{};

        // This element's text within 100,000 characters and 20 levels, untrimmed.
        QString text() const;

        TESSARY_JSON_FIELDS(Element, shape, table, elementGroup)
    };

    struct Slide {
        QString objectId;
        std::optional<std::vector<Element>> pageElements{};

        const QString& id() const { return objectId; }
        NativeGoogleDocumentText::Preview preview() const;
        // The preview's text without white space at either end.
        QString text() const;

        TESSARY_JSON_FIELDS(Slide, objectId, pageElements)
    };

    QString presentationId;
    QString title;
    // List order matters: NativeGoogleFilesHandoff::slides finds a slide by its objectId and
    // derives the slide number from its position here.
    std::optional<std::vector<Slide>> slides{};

    TESSARY_JSON_FIELDS(NativeGooglePresentation, presentationId, title, slides)
};

// Plain text of slide elements under the same budget rules as a document's.
struct NativeGoogleSlideText {
    // The list passed in counts as depth 0, and limit covers all its elements together, not each
    // one.
    static NativeGoogleDocumentText::Preview read(const std::vector<NativeGooglePresentation::Element>& elements,
                                                  qint64 limit, qint64 maxDepth);
};

} // namespace tessary

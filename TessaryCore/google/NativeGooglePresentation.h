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
                    static constexpr auto jsonFields() { return std::tuple{json::field("content", &TextRun::content)}; }
                };
                std::optional<TextRun> textRun{};
                static constexpr auto jsonFields() { return std::tuple{json::field("textRun", &Run::textRun)}; }
            };
            std::optional<std::vector<Run>> textElements{};
            static constexpr auto jsonFields() { return std::tuple{json::field("textElements", &Text::textElements)}; }
        };
        struct Shape {
            std::optional<Text> text{};
            static constexpr auto jsonFields() { return std::tuple{json::field("text", &Shape::text)}; }
        };
        struct Table {
            struct Row {
                struct Cell {
                    std::optional<Text> text{};
                    static constexpr auto jsonFields() { return std::tuple{json::field("text", &Cell::text)}; }
                };
                std::optional<std::vector<Cell>> tableCells{};
                static constexpr auto jsonFields() { return std::tuple{json::field("tableCells", &Row::tableCells)}; }
            };
            std::optional<std::vector<Row>> tableRows{};
            static constexpr auto jsonFields() { return std::tuple{json::field("tableRows", &Table::tableRows)}; }
        };
        struct Group {
            std::optional<std::vector<Element>> children{};
            static constexpr auto jsonFields() { return std::tuple{json::field("children", &Group::children)}; }
        };

        std::optional<Shape> shape{};
        std::optional<Table> table{};
        std::optional<Group> elementGroup{};

        // This element's text within 100,000 characters and 20 levels, untrimmed.
        QString text() const;

        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("shape", &Element::shape), json::field("table", &Element::table),
                              json::field("elementGroup", &Element::elementGroup)};
        }
    };

    struct Slide {
        QString objectId;
        std::optional<std::vector<Element>> pageElements{};

        const QString& id() const { return objectId; }
        NativeGoogleDocumentText::Preview preview() const;
        // The preview's text without white space at either end.
        QString text() const;

        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("objectId", &Slide::objectId),
                              json::field("pageElements", &Slide::pageElements)};
        }
    };

    QString presentationId;
    QString title;
    std::optional<std::vector<Slide>> slides{};

    static constexpr auto jsonFields()
    {
        using S = NativeGooglePresentation;
        return std::tuple{json::field("presentationId", &S::presentationId), json::field("title", &S::title),
                          json::field("slides", &S::slides)};
    }
};

// Plain text of slide elements under the same budget rules as a document's.
struct NativeGoogleSlideText {
    static NativeGoogleDocumentText::Preview read(const std::vector<NativeGooglePresentation::Element>& elements,
                                                  qint64 limit, qint64 maxDepth);
};

} // namespace tessary

#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// A Google Docs document with the Docs API's keys, cut down to what the reader shows. The
// records set no limit on nesting; whatever walks the tree bounds it.
struct NativeGoogleDocument {
    // A whole document's structure as one answer.
    static constexpr qint64 maxAnswerBytes = 8 * 1024 * 1024;

    struct Element;

    // A document's or tab's body, and the entries of a table of contents.
    struct Body {
        std::optional<std::vector<Element>> content{};
        TESSARY_JSON_FIELDS(Body, content)
    };

    struct Element {
        struct Run {
            struct TextRun {
                struct Style {
                    struct Link {
                        std::optional<QString> url{};
                        TESSARY_JSON_FIELDS(Link, url)
                    };
                    std::optional<bool> bold{};
                    std::optional<bool> italic{};
                    std::optional<Link> link{};
                    TESSARY_JSON_FIELDS(Style, bold, italic, link)
                };
                std::optional<QString> content{};
                std::optional<Style> textStyle{};
                TESSARY_JSON_FIELDS(TextRun, content, textStyle)
            };
            struct RichLink {
                struct Properties {
                    std::optional<QString> title{};
                    std::optional<QString> uri{};
                    TESSARY_JSON_FIELDS(Properties, title, uri)
                };
                std::optional<Properties> richLinkProperties{};
                TESSARY_JSON_FIELDS(RichLink, richLinkProperties)
            };
            struct InlineObject {
                std::optional<QString> inlineObjectId{};
                TESSARY_JSON_FIELDS(InlineObject, inlineObjectId)
            };

            std::optional<TextRun> textRun{};
            std::optional<RichLink> richLink{};
            std::optional<InlineObject> inlineObjectElement{};

            // The run's text, a rich link's title, or a marker for an image or other content.
            QString plainText() const;

            TESSARY_JSON_FIELDS(Run, textRun, richLink, inlineObjectElement)
        };

        struct Paragraph {
            struct Style {
                std::optional<QString> namedStyleType{};
                TESSARY_JSON_FIELDS(Style, namedStyleType)
            };
            struct Bullet {
                std::optional<qint64> nestingLevel{};
                TESSARY_JSON_FIELDS(Bullet, nestingLevel)
            };
            std::optional<Style> paragraphStyle{};
            std::optional<Bullet> bullet{};
            std::optional<std::vector<Run>> elements{};
            TESSARY_JSON_FIELDS(Paragraph, paragraphStyle, bullet, elements)
        };

        struct Table {
            struct Row {
                struct Cell {
                    std::optional<std::vector<Element>> content{};
                    TESSARY_JSON_FIELDS(Cell, content)
                };
                std::optional<std::vector<Cell>> tableCells{};
                TESSARY_JSON_FIELDS(Row, tableCells)
            };
            std::optional<std::vector<Row>> tableRows{};
            TESSARY_JSON_FIELDS(Table, tableRows)
        };

        // Readers take the paragraph first, then the table, then the table of contents.
        std::optional<Paragraph> paragraph{};
        std::optional<Table> table{};
        std::optional<Body> tableOfContents{};

        // This element's text within 10,000 characters and 20 levels.
        QString text() const;

        TESSARY_JSON_FIELDS(Element, paragraph, table, tableOfContents)
    };

    struct Tab {
        struct Properties {
            QString tabId;
            QString title;
            TESSARY_JSON_FIELDS(Properties, tabId, title)
        };
        struct Content {
            std::optional<Body> body{};
            TESSARY_JSON_FIELDS(Content, body)
        };

        Properties tabProperties;
        std::optional<Content> documentTab{};
        std::optional<std::vector<Tab>> childTabs{};

        const QString& id() const { return tabProperties.tabId; }

        TESSARY_JSON_FIELDS(Tab, tabProperties, documentTab, childTabs)
    };

    QString documentId;
    QString title;
    std::optional<Body> body{};
    std::optional<std::vector<Tab>> tabs{};

    // Depth first in document order, each tab before its children; 21 levels at most. The
    // pointers are into this document.
    std::vector<const Tab*> flattenedTabs() const;

    TESSARY_JSON_FIELDS(NativeGoogleDocument, documentId, title, body, tabs)
};

// Plain text of document elements within a budget of characters and a depth of nesting.
struct NativeGoogleDocumentText {
    struct Preview {
        QString text;
        // Something was cut at the budget, skipped after it, or nested too deep.
        bool truncated = false;
        bool operator==(const Preview&) const = default;
    };

    // `limit` counts user-perceived characters and is held to 0…100,000; lists deeper than
    // `maxDepth` are skipped. Stops at the first element, run, row or cell after the budget.
    static Preview read(const std::vector<NativeGoogleDocument::Element>& elements, qint64 limit, qint64 maxDepth);

    static constexpr qint64 maximumLimit = 100000;
    static constexpr qint64 defaultDepth = 20;
};

} // namespace tessary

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
        static constexpr auto jsonFields() { return std::tuple{json::field("content", &Body::content)}; }
    };

    struct Element {
        struct Run {
            struct TextRun {
                struct Style {
                    struct Link {
                        std::optional<QString> url{};
                        static constexpr auto jsonFields() { return std::tuple{json::field("url", &Link::url)}; }
                    };
                    std::optional<bool> bold{};
                    std::optional<bool> italic{};
                    std::optional<Link> link{};
                    static constexpr auto jsonFields()
                    {
                        return std::tuple{json::field("bold", &Style::bold), json::field("italic", &Style::italic),
                                          json::field("link", &Style::link)};
                    }
                };
                std::optional<QString> content{};
                std::optional<Style> textStyle{};
                static constexpr auto jsonFields()
                {
                    return std::tuple{json::field("content", &TextRun::content),
                                      json::field("textStyle", &TextRun::textStyle)};
                }
            };
            struct RichLink {
                struct Properties {
                    std::optional<QString> title{};
                    std::optional<QString> uri{};
                    static constexpr auto jsonFields()
                    {
                        return std::tuple{json::field("title", &Properties::title),
                                          json::field("uri", &Properties::uri)};
                    }
                };
                std::optional<Properties> richLinkProperties{};
                static constexpr auto jsonFields()
                {
                    return std::tuple{json::field("richLinkProperties", &RichLink::richLinkProperties)};
                }
            };
            struct InlineObject {
                std::optional<QString> inlineObjectId{};
                static constexpr auto jsonFields()
                {
                    return std::tuple{json::field("inlineObjectId", &InlineObject::inlineObjectId)};
                }
            };

            std::optional<TextRun> textRun{};
            std::optional<RichLink> richLink{};
            std::optional<InlineObject> inlineObjectElement{};

            // The run's text, a rich link's title, or a marker for an image or other content.
            QString plainText() const;

            static constexpr auto jsonFields()
            {
                return std::tuple{json::field("textRun", &Run::textRun), json::field("richLink", &Run::richLink),
                                  json::field("inlineObjectElement", &Run::inlineObjectElement)};
            }
        };

        struct Paragraph {
            struct Style {
                std::optional<QString> namedStyleType{};
                static constexpr auto jsonFields()
                {
                    return std::tuple{json::field("namedStyleType", &Style::namedStyleType)};
                }
            };
            struct Bullet {
                std::optional<qint64> nestingLevel{};
                static constexpr auto jsonFields()
                {
                    return std::tuple{json::field("nestingLevel", &Bullet::nestingLevel)};
                }
            };
            std::optional<Style> paragraphStyle{};
            std::optional<Bullet> bullet{};
            std::optional<std::vector<Run>> elements{};
            static constexpr auto jsonFields()
            {
                return std::tuple{json::field("paragraphStyle", &Paragraph::paragraphStyle),
                                  json::field("bullet", &Paragraph::bullet),
                                  json::field("elements", &Paragraph::elements)};
            }
        };

        struct Table {
            struct Row {
                struct Cell {
                    std::optional<std::vector<Element>> content{};
                    static constexpr auto jsonFields() { return std::tuple{json::field("content", &Cell::content)}; }
                };
                std::optional<std::vector<Cell>> tableCells{};
                static constexpr auto jsonFields() { return std::tuple{json::field("tableCells", &Row::tableCells)}; }
            };
            std::optional<std::vector<Row>> tableRows{};
            static constexpr auto jsonFields() { return std::tuple{json::field("tableRows", &Table::tableRows)}; }
        };

        // Readers take the paragraph first, then the table, then the table of contents.
        std::optional<Paragraph> paragraph{};
        std::optional<Table> table{};
        std::optional<Body> tableOfContents{};

        // This element's text within 10,000 characters and 20 levels.
        QString text() const;

        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("paragraph", &Element::paragraph), json::field("table", &Element::table),
                              json::field("tableOfContents", &Element::tableOfContents)};
        }
    };

    struct Tab {
        struct Properties {
            QString tabId;
            QString title;
            static constexpr auto jsonFields()
            {
                return std::tuple{json::field("tabId", &Properties::tabId), json::field("title", &Properties::title)};
            }
        };
        struct Content {
            std::optional<Body> body{};
            static constexpr auto jsonFields() { return std::tuple{json::field("body", &Content::body)}; }
        };

        Properties tabProperties;
        std::optional<Content> documentTab{};
        std::optional<std::vector<Tab>> childTabs{};

        const QString& id() const { return tabProperties.tabId; }

        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("tabProperties", &Tab::tabProperties),
                              json::field("documentTab", &Tab::documentTab), json::field("childTabs", &Tab::childTabs)};
        }
    };

    QString documentId;
    QString title;
    std::optional<Body> body{};
    std::optional<std::vector<Tab>> tabs{};

    // Depth first in document order, each tab before its children; 21 levels at most. The
    // pointers are into this document.
    std::vector<const Tab*> flattenedTabs() const;

    static constexpr auto jsonFields()
    {
        using S = NativeGoogleDocument;
        return std::tuple{json::field("documentId", &S::documentId), json::field("title", &S::title),
                          json::field("body", &S::body), json::field("tabs", &S::tabs)};
    }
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

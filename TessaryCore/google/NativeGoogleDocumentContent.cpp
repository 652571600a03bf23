/*
 * Builds the rows a document preview shows and decides whether they leave something out. build
 * first picks blocks from the start of the content, counting their plain text until the element or
 * character limit is reached, then converts them with paragraph, table or readOne. The first two
 * cut at their own limits without reporting it, so build looks for such cuts separately, through
 * readOne and tableCut, and records them in limited.
 */
#include "TessaryCore/google/NativeGoogleDocumentContent.h"

#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/google/NativeGoogleFilesInput.h"

namespace tessary {

namespace {

using C = NativeGoogleDocumentContent;
using Element = NativeGoogleDocument::Element;

// read takes a list, so the element is copied whole, nested content included.
NativeGoogleDocumentText::Preview readOne(const Element& element, qint64 limit)
{
    return NativeGoogleDocumentText::read(std::vector<Element>{element}, limit, C::maxDepth);
}

C::Paragraph paragraph(const Element::Paragraph& p)
{
    C::Paragraph out;
    const QString style = p.paragraphStyle ? p.paragraphStyle->namedStyleType.value_or(QString()) : QString();
    // HEADING_1 and HEADING_2 both become heading; a missing name or another one, such as
    // SUBTITLE, becomes body.
    out.style = style == u"TITLE"               ? C::Style::title
                : style.startsWith(u"HEADING_") ? C::Style::heading
                                                : C::Style::body;
    if (p.bullet)
        out.prefix = QStringLiteral("• ");
    if (!p.elements)
        return out;
    qint64 budget = C::elementCharacters;
    for (const Element::Run& run : *p.elements) {
        if (budget <= 0)
            break;
        C::Span span;
        const QString text = run.plainText();
        // All spans share one budget of 10,000 user-perceived characters. cut.count is in those
        // characters and cut.units in QString units, since one emoji can take several units. After
        // 9,998 characters a run of 5 keeps 2, and the loop ends.
        const GraphemePrefix cut = graphemePrefix(text, budget);
        span.text = text.left(cut.units);
        budget -= cut.count;
        if (run.textRun && run.textRun->textStyle) {
            span.bold = run.textRun->textStyle->bold.value_or(false);
            span.italic = run.textRun->textStyle->italic.value_or(false);
        }
        std::optional<QString> address;
        // A text run's link comes before a rich link's. With neither, the address stays empty.
        if (run.textRun && run.textRun->textStyle && run.textRun->textStyle->link && run.textRun->textStyle->link->url)
            address = run.textRun->textStyle->link->url;
        else if (run.richLink && run.richLink->richLinkProperties && run.richLink->richLinkProperties->uri)
            address = run.richLink->richLinkProperties->uri;
        span.link = NativeGoogleFilesInput::secureURL(address);
        out.spans.push_back(std::move(span));
    }
    return out;
}

C::Table table(const Element::Table& t)
{
    C::Table out;
    if (!t.tableRows)
        return out;
    static const std::vector<Element> none;
    // The budget covers the whole table, not each cell. If it runs out inside a row, that row
    // keeps the cells read so far and later rows are dropped. A row without cells stays as an
    // empty row.
    qint64 budget = C::elementCharacters;
    const qsizetype rows = std::min<qsizetype>(qsizetype(t.tableRows->size()), C::maxTableRows);
    for (qsizetype r = 0; r < rows; ++r) {
        if (budget <= 0)
            break;
        const auto& cells = (*t.tableRows)[size_t(r)].tableCells;
        std::vector<QString> row;
        if (cells) {
            const qsizetype count = std::min<qsizetype>(qsizetype(cells->size()), C::maxCells);
            for (qsizetype c = 0; c < count && budget > 0; ++c) {
                const auto& content = (*cells)[size_t(c)].content;
                QString text = NativeGoogleDocumentText::read(content ? *content : none, budget, C::maxDepth).text;
                budget -= graphemeCount(text);
                row.push_back(std::move(text));
            }
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

// Whether the table has more rows or cells than are shown.
bool tableCut(const Element::Table& t)
{
    if (!t.tableRows)
        return false;
    // 201 rows, or 27 cells in a shown row, count as cut. Text cut by the character budget is not
    // tested here; build learns of it from truncated.
    if (qsizetype(t.tableRows->size()) > C::maxTableRows)
        return true;
    for (size_t r = 0; r < t.tableRows->size() && qsizetype(r) < C::maxTableRows; ++r) {
        const auto& cells = (*t.tableRows)[r].tableCells;
        if (cells && qsizetype(cells->size()) > C::maxCells)
            return true;
    }
    return false;
}

} // namespace

C C::build(const std::vector<Element>& content)
{
    C out;
    qint64 count = 0;
    std::vector<const Element*> blocks;
    const qsizetype considered = std::min<qsizetype>(qsizetype(content.size()), maxElements);
    // An element counts for at most 10,000 characters and never more than what is left: ten full
    // ones reach 100,000 and an eleventh is not taken. The blocks point into content, which must
    // stay unchanged until the rows are built.
    for (qsizetype i = 0; i < considered && count < maxCharacters; ++i) {
        const Element& element = content[size_t(i)];
        blocks.push_back(&element);
        count += graphemeCount(readOne(element, std::min(elementCharacters, maxCharacters - count)).text);
    }
    out.limited = qsizetype(blocks.size()) < qsizetype(content.size());
    for (const Element* element : blocks) {
        // Once limited is set, the second reading is skipped, as it could not change the answer.
        if (!out.limited
            && (readOne(*element, elementCharacters).truncated || (element->table && tableCut(*element->table))))
            out.limited = true;
        // An element with none of the three kinds adds no row, so rows can be fewer than blocks.
        if (element->paragraph)
            out.rows.emplace_back(paragraph(*element->paragraph));
        else if (element->table)
            out.rows.emplace_back(table(*element->table));
        else if (element->tableOfContents)
            out.rows.emplace_back(Contents{readOne(*element, elementCharacters).text});
    }
    return out;
}

} // namespace tessary

/*
 * Turns the nested structure of a Google Docs document into flat results: a list of tab pointers,
 * or plain text. For text, walk hands each element to walkElement, which returns to walk for table
 * cells and tables of contents. One TextBudget is passed along by reference, collecting the text
 * and bounding both characters and depth. Element::text and NativeGoogleDocumentText::read each
 * create a budget, run the walk and take the result from finish.
 */
#include "TessaryCore/google/NativeGoogleDocument.h"

#include "TessaryCore/google/TextBudget.h"

namespace tessary {

namespace {

using Element = NativeGoogleDocument::Element;
using Tab = NativeGoogleDocument::Tab;

constexpr int maxTabDepth = 20;

void flatten(const std::vector<Tab>& tabs, int depth, std::vector<const Tab*>& out)
{
    // Depth starts at 0, so levels 0 to 20 are listed and deeper tabs are left out without a mark.
    if (depth > maxTabDepth)
        return;
    for (const Tab& tab : tabs) {
        out.push_back(&tab);
        if (tab.childTabs)
            flatten(*tab.childTabs, depth + 1, out);
    }
}

void walk(const std::vector<Element>& elements, qint64 depth, TextBudget& budget);
void walkElement(const Element& element, qint64 depth, TextBudget& budget);

// Cells are joined by tabs and rows by newlines, with none after the last. A row without cells
// still gets its newline, so the rows after it keep their line position.
void walkTable(const Element::Table& table, qint64 depth, TextBudget& budget)
{
    if (!table.tableRows)
        return;
    static const std::vector<Element> none;
    bool firstRow = true;
    for (const Element::Table::Row& row : *table.tableRows) {
        if (budget.spent())
            return;
        if (!firstRow)
            budget.append(u"\n");
        firstRow = false;
        if (!row.tableCells || row.tableCells->empty())
            continue;
        bool firstCell = true;
        for (const Element::Table::Row::Cell& cell : *row.tableCells) {
            if (budget.spent())
                return;
            if (!firstCell)
                budget.append(u"\t");
            firstCell = false;
            walk(cell.content ? *cell.content : none, depth + 1, budget);
        }
    }
}

// One element of a list at `depth`, the budget not yet spent.
void walkElement(const Element& element, qint64 depth, TextBudget& budget)
{
    // A paragraph without runs yields nothing, even if a table is also set. Nothing is put between
    // paragraphs, so line breaks there come from the runs' own content.
    if (element.paragraph) {
        if (!element.paragraph->elements)
            return;
        for (const Element::Run& run : *element.paragraph->elements) {
            if (budget.spent())
                return;
            budget.append(run.plainText());
        }
    } else if (element.table) {
        walkTable(*element.table, depth, budget);
    } else if (element.tableOfContents && element.tableOfContents->content) {
        walk(*element.tableOfContents->content, depth + 1, budget);
    }
}

// A spent budget ends every enclosing level too, each at its next test.
void walk(const std::vector<Element>& elements, qint64 depth, TextBudget& budget)
{
    if (budget.tooDeep(depth))
        return;
    for (const Element& element : elements) {
        if (budget.spent())
            return;
        walkElement(element, depth, budget);
    }
}

} // namespace

std::vector<const Tab*> NativeGoogleDocument::flattenedTabs() const
{
    std::vector<const Tab*> out;
    if (tabs)
        flatten(*tabs, 0, out);
    return out;
}

QString Element::Run::plainText() const
{
    // Empty content is returned as it is; a text run without content falls through to the later
    // tests.
    if (textRun && textRun->content)
        return *textRun->content;
    if (richLink && richLink->richLinkProperties && richLink->richLinkProperties->title)
        return *richLink->richLinkProperties->title;
    if (inlineObjectElement)
        return QStringLiteral("[Image \u2014 open in Google Docs]");
    return QStringLiteral("[Embedded content]");
}

QString Element::text() const
{
    TextBudget budget(10000, NativeGoogleDocumentText::defaultDepth);
    // walkElement expects an unspent budget, which walk would otherwise have tested.
    if (!budget.spent())
        walkElement(*this, 0, budget);
    return budget.finish().text;
}

NativeGoogleDocumentText::Preview
NativeGoogleDocumentText::read(const std::vector<NativeGoogleDocument::Element>& elements, qint64 limit,
                               qint64 maxDepth)
{
    TextBudget budget(limit, maxDepth);
    walk(elements, 0, budget);
    return budget.finish();
}

} // namespace tessary

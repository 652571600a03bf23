/*
 * Flattens slide elements into one plain text while a TextBudget limits its length and nesting.
 * walk goes through a list and walkElement reads one element, calling walk again for a group's
 * children one level deeper. The same budget is passed by reference all the way down, so text
 * found early leaves less for what follows. Slide::preview reads a whole slide and Element::text a
 * single element, both with the limits set in NativeGoogleDocumentText.
 */
#include "TessaryCore/google/NativeGooglePresentation.h"

#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/google/TextBudget.h"

namespace tessary {

namespace {

using SlideElement = NativeGooglePresentation::Element;

// The runs of a text; false once the budget is found spent.
bool runs(const std::optional<SlideElement::Text>& text, TextBudget& budget)
{
    if (!text || !text->textElements)
        return true;
    for (const SlideElement::Text::Run& run : *text->textElements) {
        if (budget.spent())
            return false;
        if (run.textRun && run.textRun->content)
            budget.append(*run.textRun->content);
    }
    return true;
}

void walk(const std::vector<SlideElement>& elements, qint64 depth, TextBudget& budget);

// One element of a list at `depth`; false when the list's walk ends here.
bool walkElement(const SlideElement& element, qint64 depth, TextBudget& budget)
{
    // The result of runs is not needed: the next spent test, here or in walk, ends the reading.
    if (element.shape)
        runs(element.shape->text, budget);
    if (element.table && element.table->tableRows) {
        bool firstRow = true;
        for (const SlideElement::Table::Row& row : *element.table->tableRows) {
            if (budget.spent())
                return false;
            // The line break goes before each row but the first, so none is added at the end. A
            // row without cells still adds its own: rows "a", empty and "b" give "a", two breaks,
            // "b".
            if (!firstRow)
                budget.append(u"\n");
            firstRow = false;
            if (!row.tableCells || row.tableCells->empty())
                continue;
            if (budget.spent())
                return false;
            bool firstCell = true;
            for (const SlideElement::Table::Row::Cell& cell : *row.tableCells) {
                if (!firstCell) {
                    if (budget.spent())
                        return false;
                    budget.append(u"\n");
                }
                firstCell = false;
                runs(cell.text, budget);
            }
        }
    }
    if (element.elementGroup && element.elementGroup->children)
        walk(*element.elementGroup->children, depth + 1, budget);
    return true;
}

void walk(const std::vector<SlideElement>& elements, qint64 depth, TextBudget& budget)
{
    // Depth is 0 for the top list and grows by one per group, which bounds the recursion on nested
    // groups.
    if (budget.tooDeep(depth))
        return;
    for (const SlideElement& element : elements) {
        if (budget.spent() || !walkElement(element, depth, budget))
            return;
    }
}

} // namespace

NativeGoogleDocumentText::Preview
NativeGoogleSlideText::read(const std::vector<NativeGooglePresentation::Element>& elements, qint64 limit,
                            qint64 maxDepth)
{
    TextBudget budget(limit, maxDepth);
    walk(elements, 0, budget);
    return budget.finish();
}

NativeGoogleDocumentText::Preview NativeGooglePresentation::Slide::preview() const
{
    // The shared empty list gives both branches an existing vector to refer to, so a slide's
    // elements are not copied.
    static const std::vector<SlideElement> none;
    return NativeGoogleSlideText::read(pageElements ? *pageElements : none, NativeGoogleDocumentText::maximumLimit,
                                       NativeGoogleDocumentText::defaultDepth);
}

QString NativeGooglePresentation::Slide::text() const
{
    // toString copies the trimmed text in the same statement, while the temporary preview it comes
    // from still exists.
    return trimmedWhitespaceAndNewlines(preview().text).toString();
}

QString SlideElement::text() const
{
    TextBudget budget(NativeGoogleDocumentText::maximumLimit, NativeGoogleDocumentText::defaultDepth);
    if (!budget.spent())
        walkElement(*this, 0, budget);
    return budget.finish().text;
}

} // namespace tessary

/*
 * Builds the handoff that carries a question, a title and a source reference from an open Google
 * item to the chat. The public methods take the id and title from the item's model, and two local
 * helpers fill the structs. Sheets add a quoted range, slides a page id and, where the slide is
 * found, a scope. Only document asks for explicitAttach; the others use holdQuestion.
 */
#include "TessaryCore/google/NativeGoogleFilesHandoff.h"

#include "TessaryCore/google/NativeGoogleFilesInput.h"

namespace tessary {

namespace {

QuibbHandoff handoff(const char* question, QString title, QuibbSourceReference source, QuibbHandoff::Behavior behavior,
                     std::optional<QString> scope = std::nullopt)
{
    QuibbHandoff out;
    out.question = QString::fromLatin1(question);
    out.title = std::move(title);
    out.source = std::move(source);
    out.behavior = behavior;
    out.scopeDetail = std::move(scope);
    return out;
}

QuibbSourceReference reference(QuibbSourceReference::Source kind, QString id)
{
    QuibbSourceReference source;
    source.source = kind;
    source.id = std::move(id);
    return source;
}

} // namespace

QuibbHandoff NativeGoogleFilesHandoff::drive(const NativeGoogleFile& file)
{
    return handoff("Help me with this file.", file.name, reference(QuibbSourceReference::Source::drive, file.id),
                   QuibbHandoff::Behavior::holdQuestion);
}

QuibbHandoff NativeGoogleFilesHandoff::document(const NativeGoogleDocument& document)
{
    return handoff("Help me with this document.", document.title,
                   reference(QuibbSourceReference::Source::docs, document.documentId),
                   QuibbHandoff::Behavior::explicitAttach);
}

QuibbHandoff NativeGoogleFilesHandoff::sheet(const NativeGoogleWorkbook& workbook, QStringView tab, QStringView cells)
{
    QuibbSourceReference source = reference(QuibbSourceReference::Source::sheets, workbook.spreadsheetId);
    // quotedRange doubles quotes in the tab name but does not check cells, which go into the
    // reference as given: tab "Q1" with "B2:D9" gives 'Q1'!B2:D9.
    source.range = NativeGoogleFilesInput::quotedRange(tab, cells);
    return handoff("Help me review this range.", workbook.properties.title, std::move(source),
                   QuibbHandoff::Behavior::holdQuestion);
}

QuibbHandoff NativeGoogleFilesHandoff::slides(const NativeGooglePresentation& presentation,
                                              const std::optional<QString>& pageID)
{
    QuibbSourceReference source = reference(QuibbSourceReference::Source::slides, presentation.presentationId);
    // The page id is kept even when no slide matches it; only the readable scope depends on the
    // search.
    source.pageID = pageID;
    std::optional<QString> scope;
    if (pageID && presentation.slides) {
        const auto& slides = *presentation.slides;
        for (std::size_t i = 0; i < slides.size(); ++i) {
            if (slides[i].objectId == *pageID) {
                // Slides are counted from 1 for the reader: a match at index 2 gives "Slide 3".
                scope = QStringLiteral("Slide %1").arg(i + 1);
                break;
            }
        }
    }
    return handoff("Help me review this presentation.", presentation.title, std::move(source),
                   QuibbHandoff::Behavior::holdQuestion, std::move(scope));
}

} // namespace tessary

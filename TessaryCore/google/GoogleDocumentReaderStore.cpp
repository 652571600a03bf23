/*
 * Keeps the tab choice valid across reloads and picks the elements and titles to show. The base
 * class's load stores the record and then calls received, which settles tabID_. The queries look
 * the tab up anew at each call, so no tab pointer is kept here across a reload.
 */
#include "TessaryCore/google/GoogleDocumentReaderStore.h"

namespace tessary {

using DocumentModel = GoogleDocumentReaderStore;

DocumentModel::GoogleDocumentReaderStore(GoogleFilesClient& client, QString id, QString token, QObject* parent)
    : GoogleEditorReaderStore(client, std::move(id), std::move(token), parent)
{
}

void DocumentModel::received(const NativeGoogleDocument& fresh)
{
    const auto all = fresh.flattenedTabs();
    const bool kept =
        std::any_of(all.begin(), all.end(), [&](const auto* tab) { return tab->tabProperties.tabId == tabID_; });
    // With t2 chosen, a refresh that brings only t1 and t3 moves the choice to t1; a document
    // without tabs leaves it empty.
    if (!kept)
        tabID_ = all.empty() ? QString() : all.front()->tabProperties.tabId;
}

std::vector<const NativeGoogleDocument::Tab*> DocumentModel::tabs() const
{
    return document() ? document()->flattenedTabs() : std::vector<const NativeGoogleDocument::Tab*>{};
}

const NativeGoogleDocument::Tab* DocumentModel::selectedTab() const
{
    const auto all = tabs();
    for (const auto* tab : all)
        if (tab->tabProperties.tabId == tabID_)
            return tab;
    // setTabID accepts any text, so an id that matches no tab falls back to the first.
    return all.empty() ? nullptr : all.front();
}

const std::vector<NativeGoogleDocument::Element>& DocumentModel::shownElements() const
{
    static const std::vector<NativeGoogleDocument::Element> none;
    if (const auto* tab = selectedTab()) {
        if (tab->documentTab && tab->documentTab->body && tab->documentTab->body->content)
            return *tab->documentTab->body->content;
        // A tab without content shows as empty; the document's own body serves only when there are
        // no tabs.
        return none;
    }
    const auto& shown = document();
    if (shown && shown->body && shown->body->content)
        return *shown->body->content;
    return none;
}

QString DocumentModel::sectionTitle() const
{
    const auto* tab = selectedTab();
    return tab ? tab->tabProperties.title : QStringLiteral("Document");
}

QString DocumentModel::shownTitle() const
{
    const auto& shown = document();
    if (!shown)
        return {};
    return shown->title.isEmpty() ? QStringLiteral("Untitled document") : shown->title;
}

} // namespace tessary

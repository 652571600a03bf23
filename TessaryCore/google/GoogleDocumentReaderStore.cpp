#include "TessaryCore/google/GoogleDocumentReaderStore.h"

#include "TessaryCore/google/NativeGoogleFilesInput.h"
#include "TessaryCore/google/NativeGoogleFileRead.h"
#include "TessaryCore/net/APIError.h"

namespace tessary {

using DocumentModel = GoogleDocumentReaderStore;

DocumentModel::GoogleDocumentReaderStore(GoogleFilesClient& client, QString id, QString token, QObject* parent)
    : ChangeNotifier(parent), m_client(client), m_id(std::move(id)), m_token(std::move(token))
{
}

QCoro::Task<> DocumentModel::load(CancellationToken cancel)
{
    auto read =
        co_await readGoogleFile<NativeGoogleDocument>(*this, m_request, m_loading, m_error, m_id, std::move(cancel),
                                                      [this] { return m_client.document(m_id, m_token); });
    if (!read)
        co_return;
    if (!read.failed()) {
        m_document = std::move(*read);
        ++m_version;
        const auto all = tabs();
        const bool kept =
            std::any_of(all.begin(), all.end(), [&](const auto* tab) { return tab->tabProperties.tabId == m_tabID; });
        if (!kept)
            m_tabID = all.empty() ? QString() : all.front()->tabProperties.tabId;
    } else {
        if (NativeGoogleFilesInput::accessLost(read.failure()))
            m_document.reset();
        m_error = m_document ? QStringLiteral("Couldn’t refresh. Showing the last loaded version.")
                             : QStringLiteral("Couldn’t open this document. Check Google access and try again.");
    }
    m_loading = false;
    emit changed();
}

std::vector<const NativeGoogleDocument::Tab*> DocumentModel::tabs() const
{
    return m_document ? m_document->flattenedTabs() : std::vector<const NativeGoogleDocument::Tab*>{};
}

const NativeGoogleDocument::Tab* DocumentModel::selectedTab() const
{
    const auto all = tabs();
    for (const auto* tab : all)
        if (tab->tabProperties.tabId == m_tabID)
            return tab;
    return all.empty() ? nullptr : all.front();
}

const std::vector<NativeGoogleDocument::Element>& DocumentModel::shownElements() const
{
    static const std::vector<NativeGoogleDocument::Element> none;
    if (const auto* tab = selectedTab()) {
        if (tab->documentTab && tab->documentTab->body && tab->documentTab->body->content)
            return *tab->documentTab->body->content;
        return none;
    }
    if (m_document && m_document->body && m_document->body->content)
        return *m_document->body->content;
    return none;
}

QString DocumentModel::sectionTitle() const
{
    const auto* tab = selectedTab();
    return tab ? tab->tabProperties.title : QStringLiteral("Document");
}

QString DocumentModel::shownTitle() const
{
    if (!m_document)
        return {};
    return m_document->title.isEmpty() ? QStringLiteral("Untitled document") : m_document->title;
}

} // namespace tessary

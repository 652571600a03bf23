/*
 * Drives a searchable list of Notion pages and the reader for a single page. In the list, the
 * query and section feed one key text, and the keyed load fetches through an inner store unless
 * that combination is already loaded there. The reader runs its request through a StoreRead bound
 * to the token source, and raises a revision number with each replacement or clearing of its
 * content. The list asks the source for the token anew for each key and load, so a changed account
 * shows up in the key.
 */
#include "TessaryCore/notes/NotionPagesStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/notes/NotesRules.h"
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/worktools/WorkToolRules.h"

#include <exception>

namespace tessary {

NotionPagesStore::NotionPagesStore(NotionClient& notion, NotesTokenSource tokens, Clock& clock, QObject* parent)
    : ChangeNotifier(parent), notion_(notion), tokens_(std::move(tokens)), clock_(clock),
      store_(new NativeNotionStore(this))
{
    // Changes of the inner store are passed on as this store's own, so a listener needs to follow
    // only this one.
    connect(store_, &ChangeNotifier::changed, this, &ChangeNotifier::changed);
}

void NotionPagesStore::setQuery(const QString& query)
{
    // The raw query is compared, so typing "plan " after "plan" still emits a change, while the
    // trimmed search text, and with it the task key, stays the same.
    if (query == query_)
        return;
    query_ = query;
    searchText_ = leftGraphemes(query_.trimmed(), maxSearchCharacters);
    emit changed();
}

void NotionPagesStore::setSection(std::optional<NativeNotionSection> section)
{
    assign(section_, section);
}

QString NotionPagesStore::taskKey() const
{
    // Token "t", search "plan" and no section give "t:plan:home"; without a token the key begins
    // with the colon.
    return tokens_().value_or(QString()) + u':' + searchText_ + u':'
           + (section_ ? NativeNotionSections::rawValue(*section_) : QStringLiteral("home"));
}

bool NotionPagesStore::loaded() const
{
    return store_->hasLoaded(searchText_, section_, tokens_().value_or(QString()));
}

QString NotionPagesStore::navigationTitle() const
{
    return section_ ? NativeNotionSections::title(*section_) : QStringLiteral("Home");
}

QString NotionPagesStore::listHeader() const
{
    if (!searchText_.isEmpty())
        return QStringLiteral("Search results");
    return section_ ? NativeNotionSections::title(*section_) : QStringLiteral("Pages");
}

std::optional<MiniAppLoadVisit::Outcome> NotionPagesStore::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    // The order decides the result: a running load hides everything else, lost access outranks
    // loaded pages, and an error next to loaded pages is only partial.
    if (store_->loading())
        return std::nullopt;
    if (store_->accessStatus())
        return O::accessRequired;
    if (loaded()) {
        // A single home section whose status is not "ready" is enough to make the outcome partial.
        bool sectionTrouble = false;
        if (const auto& home = store_->home())
            for (const auto& [name, collection] : home->sections)
                sectionTrouble = sectionTrouble || collection.status != u"ready";
        return store_->error() || sectionTrouble ? O::partial : O::ready;
    }
    if (store_->error())
        return O::error;
    return std::nullopt;
}

QCoro::Task<> NotionPagesStore::loadPages(bool more, std::optional<NativeNotionSection> homeSection,
                                          CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    auto loading = store_->load(searchText_, section_, *token, more, homeSection, notion_, std::move(cancel));
    co_await std::move(loading);
}

QCoro::Task<> NotionPagesStore::keyedLoad(CancellationToken cancel)
{
    if (loaded())
        co_return;
    // Only a search waits; an empty search text loads at once. If the pause does not complete,
    // nothing is requested. The token, text and section are read by loadPages after the pause, not
    // when it began.
    if (!searchText_.isEmpty()) {
        auto pause = clock_.sleep(searchPause, cancel);
        if (!co_await guardedAwait(this, std::move(pause), cancel))
            co_return;
    }
    auto loading = loadPages(false, std::nullopt, std::move(cancel));
    co_await std::move(loading);
}

void NotionPagesStore::accountReset()
{
    // The search and section go along with the pages, so the next key holds nothing chosen under
    // the former account.
    store_->reset();
    query_.clear();
    searchText_.clear();
    section_.reset();
    emit changed();
}

// ---- one page ----

NotionPageStore::NotionPageStore(QString id, NotionClient& notion, NotesTokenSource tokens, QObject* parent)
    : ChangeNotifier(parent), id_(std::move(id)), notion_(notion), tokens_(std::move(tokens))
{
    read_.account(tokens_);
}

QString NotionPageStore::loadKey() const
{
    return tokens_().value_or(QString()) + u':' + id_;
}

QCoro::Task<> NotionPageStore::keyed(CancellationToken cancel)
{
    // The old content is dropped and announced before the request starts; calling loadPage
    // directly leaves it in place while the request runs.
    data_.reset();
    ++dataRevision_;
    emit changed();
    auto loading = loadPage(std::move(cancel));
    co_await std::move(loading);
}

QCoro::Task<> NotionPageStore::loadPage(CancellationToken cancel)
{
    auto request = [this](const QString& token) { return notion_.notionPage(id_, token); };
    // The id is checked before the move, so a mismatched answer never overwrites the stored page.
    auto apply = [this](NativeNotionContent& content) {
        // Another page than the one asked for is refused.
        if (content.page.id != id_)
            throw APIError::invalidURL();
        data_ = std::move(content);
        ++dataRevision_;
    };
    auto fail = [this](const std::exception_ptr& failure) {
        // Revoked access also removes the page already shown; after other failures it stays, with
        // the message beside it.
        if (accessRevoked(failure)) {
            data_.reset();
            ++dataRevision_;
        }
        return readerFailureMessage(failure, QStringLiteral("page"));
    };
    co_await read_.runSignedIn(std::move(request), std::move(cancel), std::move(apply), std::move(fail));
}

void NotionPageStore::tokenChanged()
{
    // This only clears: no new load starts here, but loadKey now yields a different text for the
    // new token.
    read_.reset();
    data_.reset();
    ++dataRevision_;
    emit changed();
}

std::optional<QUrl> NotionPageStore::openAddress() const
{
    return data_ ? safeNotionURL(data_->page.url) : std::nullopt;
}

QuibbHandoff NotionPageStore::handoff() const
{
    QuibbHandoff handoff;
    handoff.question = QStringLiteral("Help me with this Notion page.");
    handoff.title = data_ ? data_->page.title : QString();
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::notion;
    // Before the page has loaded, the handoff still names it by the requested id, with an empty
    // title.
    source.id = data_ ? data_->page.id : id_;
    handoff.source = source;
    handoff.behavior = QuibbHandoff::Behavior::holdQuestion;
    return handoff;
}

} // namespace tessary

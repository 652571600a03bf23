/*
 * Holds either a home overview or one paged list, for one account at a time. load() binds the
 * token, derives a key from search and section, clears what another key left, and sends one
 * request; applyHome() or applyList() then stores the answer or records the access status it
 * carries. Paging ends when an answer brings nothing new or a cursor already used, so
 * consumedCursors_ and pageIDs_ must stay in step with the list.
 */
#include "TessaryCore/notes/NativeNotionStore.h"

#include "TessaryCore/notes/NotesRules.h"
#include "TessaryCore/worktools/WorkToolRules.h"

#include <exception>

namespace tessary {

NativeNotionStore::NativeNotionStore(QObject* parent) : RowsNotifier(parent) { }

QString NativeNotionStore::loadKey(const QString& query, std::optional<NativeNotionSection> section)
{
    // The search text wins over the section, and its prefix keeps a search for "home"
    // ("search:home") apart from the overview's key.
    if (!query.isEmpty())
        return QStringLiteral("search:") + query;
    if (section)
        return NativeNotionSections::rawValue(*section);
    return QStringLiteral("home");
}

bool NativeNotionStore::hasLoaded(const QString& query, std::optional<NativeNotionSection> section,
                                  const QString& token) const
{
    return account_ && *account_ == token && loadedKey_ == loadKey(query, section);
}

void NativeNotionStore::setCollection(std::optional<NativeNotionCollection> collection)
{
    // The list and its id set change together; paging relies on the set to recognise a page
    // already shown.
    collection_ = std::move(collection);
    pageIDs_.clear();
    if (collection_)
        for (const NativeNotionPage& page : collection_->pages)
            pageIDs_.insert(page.id);
    emit rowsChanged({{RowChange::Kind::reset, 0, collection_ ? qsizetype(collection_->pages.size()) : 0}});
}

void NativeNotionStore::reset()
{
    read_.reset();
    account_.reset();
    home_.reset();
    setCollection(std::nullopt);
    loadedKey_.clear();
    accessStatus_.reset();
    consumedCursors_.clear();
    emit changed();
}

void NativeNotionStore::markAccessLost(const QString& status)
{
    home_.reset();
    setCollection(std::nullopt);
    accessStatus_ = status;
    emit changed();
}

QCoro::Task<> NativeNotionStore::load(QString query, std::optional<NativeNotionSection> section, QString token,
                                      bool more, std::optional<NativeNotionSection> homeSection, NotionClient& api,
                                      CancellationToken cancel)
{
    if (!account_ || *account_ != token) {
        reset();
        // Set after reset(), which clears the account.
        account_ = token;
    }
    const QString key = loadKey(query, section);
    std::optional<QString> cursor;
    if (more) {
        // Only a further page is turned away while a load runs; a first page may start then and
        // takes the older load's place.
        if (read_.busy() || loadedKey_ != key || !collection_ || !collection_->next_cursor
            || consumedCursors_.contains(*collection_->next_cursor))
            co_return;
        cursor = collection_->next_cursor;
    } else {
        // A fresh first page may hand out the same cursors as before, which must then count as
        // unused.
        consumedCursors_.clear();
    }
    if (loadedKey_ != key) {
        // Nothing of the key left is shown any more: going back to it reads it again.
        setCollection(std::nullopt);
        home_.reset();
        loadedKey_.clear();
    }

    // Another account resets the store, so an answer counts only while it is the newest load.
    const auto failed = [this](const std::exception_ptr& failure) {
        if (accessRevoked(failure)) {
            home_.reset();
            setCollection(std::nullopt);
            accessStatus_ = QStringLiteral("reconnect_required");
        }
        return readerFailureMessage(failure, QStringLiteral("Notion pages"));
    };
    if (key == u"home") {
        auto request = api.notionHome(homeSection, token);
        auto apply = [this, homeSection, key](NativeNotionHome& home) {
            applyHome(std::move(home), homeSection);
            // Set only once an answer was applied, so after a failed request for a new key
            // hasLoaded() stays false.
            loadedKey_ = key;
        };
        co_await read_.run(std::move(request), std::move(cancel), std::move(apply), failed);
    } else {
        auto request = api.notionPages(query, query.isEmpty() ? section : std::nullopt, cursor, token);
        auto apply = [this, more, cursor, key](NativeNotionCollection& page) {
            applyList(std::move(page), more, cursor);
            loadedKey_ = key;
        };
        co_await read_.run(std::move(request), std::move(cancel), std::move(apply), failed);
    }
}

void NativeNotionStore::applyHome(NativeNotionHome answer, const std::optional<NativeNotionSection>& homeSection)
{
    if (answer.status != u"ready") {
        home_.reset();
        setCollection(std::nullopt);
        accessStatus_ = answer.status;
        return;
    }
    // Merging needs both a requested section and an overview to merge into; sections the answer
    // does not name stay as they are.
    if (!homeSection || !home_) {
        home_ = std::move(answer);
    } else {
        for (auto& [name, collection] : answer.sections)
            home_->sections.insert_or_assign(name, std::move(collection));
    }
    accessStatus_.reset();
}

void NativeNotionStore::applyList(NativeNotionCollection answer, bool more, const std::optional<QString>& cursor)
{
    if (answer.lostAccess()) {
        home_.reset();
        setCollection(std::nullopt);
        accessStatus_ = answer.status;
        return;
    }
    // The list and its cursor stay, and the cursor is not yet marked as used, so the same page can
    // be asked for again.
    if (more && answer.status != u"ready") {
        read_.setError(answer.notice.value_or(QString::fromUtf8(moreFailed)));
        return;
    }
    const bool emptyAnswer = answer.pages.empty();
    const bool spentCursor =
        answer.next_cursor && (answer.next_cursor->isEmpty() || consumedCursors_.contains(*answer.next_cursor));
    if (!more) {
        if (emptyAnswer || spentCursor)
            answer.next_cursor.reset();
        setCollection(std::move(answer));
    } else {
        // The pages shown stay where they are; the answer's new ones follow, each id once.
        const bool existed = collection_.has_value();
        // markAccessLost() can clear the list while a further page is on its way, so there may be
        // nothing to extend.
        if (!existed)
            setCollection(NativeNotionCollection{});
        std::vector<NativeNotionPage>& pages = collection_->pages;
        const size_t before = pages.size();
        for (NativeNotionPage& page : answer.pages) {
            if (pageIDs_.contains(page.id))
                continue;
            pageIDs_.insert(page.id);
            pages.push_back(std::move(page));
        }
        // Inserted before the test below, which then also catches an answer that returns the very
        // cursor it was asked with; one that goes back from B to an earlier A was already caught
        // by spentCursor.
        if (cursor)
            consumedCursors_.insert(*cursor);
        collection_->status = std::move(answer.status);
        collection_->notice = std::move(answer.notice);
        collection_->sample = answer.sample;
        collection_->next_cursor = std::move(answer.next_cursor);
        // An answer of nothing but known pages ends the paging even when it carries a new cursor.
        if ((existed && pages.size() == before) || emptyAnswer || spentCursor
            || (collection_->next_cursor && consumedCursors_.contains(*collection_->next_cursor)))
            collection_->next_cursor.reset();
        // With 20 rows shown and 3 new pages this announces 3 rows inserted at 20; an answer of
        // only repeats announces none.
        if (pages.size() > before)
            emit rowsChanged({{RowChange::Kind::inserted, qsizetype(before), qsizetype(pages.size() - before)}});
    }
    accessStatus_.reset();
}

} // namespace tessary

/*
 * Keeps one GitHub collection that grows page by page, and the detail of one GitHub entry. The
 * collection's load() builds a key from the query, empties the list when that key changes, starts
 * the client call and gives read_ two callbacks, one to merge a page and one to sort failures. The
 * rows, the id set, the page number and the keys describe one query together, so reset() clears
 * them together.
 */
#include "TessaryCore/worktools/GitHubStores.h"

#include "TessaryCore/worktools/WorkToolRules.h"

namespace tessary {

NativeGitHubCollectionStore::NativeGitHubCollectionStore(GitHubClient& client, QObject* parent)
    : RowsNotifier(parent), client_(client)
{
}

QString NativeGitHubCollectionStore::requestKey(const QString& token, NativeGitHubKind kind, const QString& scope,
                                                const QString& state)
{
    // The token is part of the key, so the same filters under another token count as a new query
    // and do not keep the old rows.
    return token + u':' + GitHubKinds::rawValue(kind) + u':' + scope + u':' + state;
}

void NativeGitHubCollectionStore::reset()
{
    read_.reset();
    items_.clear();
    ids_.clear();
    hasMore_ = false;
    page_ = 0;
    collectionKey_.clear();
    loadedKey_.clear();
    accessRevoked_ = false;
    emit rowsChanged({{RowChange::Kind::reset, 0, 0}});
    emit changed();
}

void NativeGitHubCollectionStore::revokeAccess()
{
    // Must come first, as reset() sets accessRevoked_ back to false.
    reset();
    accessRevoked_ = true;
    read_.setError(QString::fromLatin1(worktools::reconnectGitHub));
}

QCoro::Task<> NativeGitHubCollectionStore::load(NativeGitHubKind kind, QString scope, QString state, QString token,
                                                bool more, bool skipIfLoaded, CancellationToken cancel)
{
    const QString key = requestKey(token, kind, scope, state);
    // loadedKey_ is set only when a page is applied, so a query whose first load failed is not
    // skipped here.
    if (skipIfLoaded && loadedKey_ == key)
        co_return;
    if (key != collectionKey_) {
        reset();
        collectionKey_ = key;
    }
    // Comes after the key check: on a new query reset() has cleared hasMore_, so asking for more
    // before a first page ends here. A reload of page 1 is not held back by a running read.
    if (more && (read_.busy() || !hasMore_))
        co_return;
    const qint64 requestPage = more ? page_ + 1 : 1;
    auto request = client_.gitHubCollection(kind, scope, state, requestPage, token);
    auto apply = [this, more, requestPage, key](NativeGitHubCollection& page) {
        // The old rows go only once the answer is here, so a refresh of the same query keeps them
        // in place while it runs.
        if (!more) {
            items_.clear();
            ids_.clear();
        }
        const size_t before = items_.size();
        for (NativeGitHubItem& item : page.items) {
            // Numbered pages shift when entries are added between requests: one new entry on top
            // pushes the last row of page 1 to the start of page 2, where it is met again.
            if (ids_.contains(item.id))
                continue;
            ids_.insert(item.id);
            items_.push_back(std::move(item));
        }
        const size_t kept = items_.size() - before;
        if (!more)
            emit rowsChanged({{RowChange::Kind::reset, 0, qsizetype(items_.size())}});
        else if (kept > 0)
            emit rowsChanged({{RowChange::Kind::inserted, qsizetype(before), qsizetype(kept)}});
        // A page of rows that are all known gives kept == 0 and ends paging, even if has_more is
        // true; otherwise repeated pages could be requested without end.
        hasMore_ = page.has_more && kept > 0;
        page_ = requestPage;
        loadedKey_ = key;
    };
    auto fail = [this](const std::exception_ptr& failure) -> std::optional<QString> {
        // The qualifier is needed: inside the class the bare name finds the member
        // accessRevoked().
        if (tessary::accessRevoked(failure)) {
            revokeAccess();
            return std::nullopt;
        }
        // A 403 clears the list without counting as lost access.
        if (httpStatusOf(failure) == 403) {
            reset();
            read_.setError(gitHubFailureMessage(failure));
            return std::nullopt;
        }
        // Other failures leave the rows, page_ and hasMore_ as they were, so the same page can be
        // asked for again.
        return gitHubFailureMessage(failure);
    };
    co_await read_.run(std::move(request), std::move(cancel), std::move(apply), std::move(fail));
}

// ---- one entry ----

GitHubItemStore::GitHubItemStore(GitHubClient& client, NativeGitHubReference reference, QObject* parent)
    : WorkToolEntryStore(gitHubFailureMessage, true, parent), client_(client), reference_(std::move(reference))
{
}

QCoro::Task<> GitHubItemStore::load(QString token, CancellationToken cancel)
{
    auto request = client_.gitHubItem(reference_, token);
    co_await read(std::move(request), std::move(cancel));
}

} // namespace tessary

/*
 * Loads a GitHub collection page by page, by number, and drops items whose id it already holds.
 * Each load advances the generation, and its outcome is applied only while it is the newest and
 * not cancelled. reset and revokeAccess advance it too, so an answer still on its way cannot
 * refill a cleared list.
 */
#include "TessaryCore/worktools/NativeGitHubCollectionStore.h"

#include "TessaryCore/worktools/WorkToolRules.h"

namespace tessary {

NativeGitHubCollectionStore::NativeGitHubCollectionStore(GitHubClient& client, QObject* parent)
    : ChangeNotifier(parent), m_client(client)
{
}

QString NativeGitHubCollectionStore::requestKey(const QString& token, NativeGitHubKind kind, const QString& scope,
                                                const QString& state)
{
    return token + u':' + NativeGitHubKinds::rawValue(kind) + u':' + scope + u':' + state;
}

void NativeGitHubCollectionStore::reset()
{
    m_generation.advance();
    m_items.clear();
    m_ids.clear();
    m_hasMore = false;
    m_loading = false;
    m_error.reset();
    m_page = 0;
    m_collectionKey.clear();
    m_loadedKey.clear();
    m_accessRevoked = false;
    emit changed();
}

void NativeGitHubCollectionStore::revokeAccess()
{
    reset();
    m_accessRevoked = true;
    m_error = QString::fromLatin1(worktools::reconnectGitHub);
    emit changed();
}

QCoro::Task<> NativeGitHubCollectionStore::load(NativeGitHubKind kind, QString scope, QString state, QString token,
                                                bool more, bool skipIfLoaded, CancellationToken cancel)
{
    const QString key = requestKey(token, kind, scope, state);
    // m_loadedKey is set by a successful load only, so a first load that failed is not skipped.
    if (skipIfLoaded && m_loadedKey == key)
        co_return;
    if (key != m_collectionKey) {
        reset();
        m_collectionKey = key;
    }
    // A new key has just set m_hasMore to false, so `more` ends here until a first page has
    // loaded. A first page goes ahead even during another load and makes that one stale.
    if (more && (m_loading || !m_hasMore))
        co_return;
    const qint64 own = m_generation.advance();
    const GenerationGuard guard(this, {&m_generation});
    // With page 2 loaded, `more` asks for 3. m_page moves on success only, so a failed page 3 is
    // asked for again.
    const qint64 requestPage = more ? m_page + 1 : 1;
    m_loading = true;
    m_error.reset();
    emit changed();

    std::optional<NativeGitHubCollection> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_client.gitHubCollection(kind, scope, state, requestPage, token);
    } catch (...) {
        failure = std::current_exception();
    }
    // The store may be destroyed during the await, so no member may be touched before this check.
    if (!guard.ownerAlive())
        co_return;
    if (!cancel.isCancelled() && guard.isCurrent()) {
        if (answer) {
            if (!more) {
                m_items.clear();
                m_ids.clear();
            }
            size_t kept = 0;
            m_items.reserve(m_items.size() + answer->items.size());
            for (NativeGitHubItem& item : answer->items) {
                if (m_ids.contains(item.id))
                    continue;
                m_ids.insert(item.id);
                m_items.push_back(std::move(item));
                ++kept;
            }
            // A page of nothing but known items ends the paging, even if the answer says there is
            // more.
            m_hasMore = answer->has_more && kept > 0;
            m_page = requestPage;
            m_loadedKey = key;
        } else if (tessary::accessRevoked(failure)) {
            revokeAccess();
        } else if (httpStatusOf(failure) == 403) {
            // A 403 clears the list without the revoked mark; other failures below keep the items.
            // The message follows reset, which would erase it.
            reset();
            m_error = gitHubFailureMessage(failure);
        } else {
            m_error = gitHubFailureMessage(failure);
        }
    }
    // A load that was overtaken must leave the flag to the newer one, while a cancelled load that
    // is still the newest has to end it here.
    if (m_generation.isCurrent(own))
        m_loading = false;
    emit changed();
}

} // namespace tessary

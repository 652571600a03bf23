#include "TessaryCore/worktools/GitHubStores.h"

#include "TessaryCore/worktools/GuardedLoad.h"
#include "TessaryCore/worktools/WorkToolRules.h"

namespace tessary {

GitHubCollectionStore::GitHubCollectionStore(GitHubClient& client, QObject* parent)
    : ChangeNotifier(parent), m_client(client)
{
}

QString GitHubCollectionStore::requestKey(const QString& token, GitHubKind kind, const QString& scope,
                                          const QString& state)
{
    return token + u':' + GitHubKinds::rawValue(kind) + u':' + scope + u':' + state;
}

void GitHubCollectionStore::reset()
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

void GitHubCollectionStore::revokeAccess()
{
    reset();
    m_accessRevoked = true;
    m_error = QString::fromLatin1(worktools::reconnectGitHub);
    emit changed();
}

QCoro::Task<> GitHubCollectionStore::load(GitHubKind kind, QString scope, QString state, QString token, bool more,
                                          bool skipIfLoaded, CancellationToken cancel)
{
    const QString key = requestKey(token, kind, scope, state);
    if (skipIfLoaded && m_loadedKey == key)
        co_return;
    if (key != m_collectionKey) {
        reset();
        m_collectionKey = key;
    }
    if (more && (m_loading || !m_hasMore))
        co_return;
    const qint64 requestPage = more ? m_page + 1 : 1;
    m_error.reset();
    // Named first: a closure or task made in the call itself is destroyed twice by the compiler.
    auto apply = [this, key, more, requestPage](std::optional<GitHubCollection> answer,
                                                const std::exception_ptr& failure) {
        if (!answer) {
            if (tessary::accessRevoked(failure)) {
                revokeAccess();
                return;
            }
            // A 403 clears the list without counting as lost access.
            if (httpStatusOf(failure) == 403)
                reset();
            m_error = gitHubFailureMessage(failure);
            return;
        }
        if (!more) {
            m_items.clear();
            m_ids.clear();
        }
        size_t kept = 0;
        for (GitHubItem& item : answer->items) {
            if (m_ids.contains(item.id))
                continue;
            m_ids.insert(item.id);
            m_items.push_back(std::move(item));
            ++kept;
        }
        m_hasMore = answer->has_more && kept > 0;
        m_page = requestPage;
        m_loadedKey = key;
    };
    auto request = m_client.gitHubCollection(kind, scope, state, requestPage, token);
    co_await guardedLoad(*this, m_generation, true, m_loading, std::move(cancel), std::move(request), std::move(apply));
}

} // namespace tessary

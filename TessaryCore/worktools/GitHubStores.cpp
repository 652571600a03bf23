#include "TessaryCore/worktools/GitHubStores.h"

#include "TessaryCore/worktools/WorkToolRules.h"

namespace tessary {

NativeGitHubCollectionStore::NativeGitHubCollectionStore(GitHubClient& client, QObject* parent)
    : RowsNotifier(parent), m_client(client)
{
}

QString NativeGitHubCollectionStore::requestKey(const QString& token, NativeGitHubKind kind, const QString& scope,
                                                const QString& state)
{
    return token + u':' + GitHubKinds::rawValue(kind) + u':' + scope + u':' + state;
}

void NativeGitHubCollectionStore::reset()
{
    m_read.reset();
    m_items.clear();
    m_ids.clear();
    m_hasMore = false;
    m_page = 0;
    m_collectionKey.clear();
    m_loadedKey.clear();
    m_accessRevoked = false;
    emit rowsChanged({{RowChange::Kind::reset, 0, 0}});
    emit changed();
}

void NativeGitHubCollectionStore::revokeAccess()
{
    reset();
    m_accessRevoked = true;
    m_read.setError(QString::fromLatin1(worktools::reconnectGitHub));
}

QCoro::Task<> NativeGitHubCollectionStore::load(NativeGitHubKind kind, QString scope, QString state, QString token,
                                                bool more, bool skipIfLoaded, CancellationToken cancel)
{
    const QString key = requestKey(token, kind, scope, state);
    if (skipIfLoaded && m_loadedKey == key)
        co_return;
    if (key != m_collectionKey) {
        reset();
        m_collectionKey = key;
    }
    if (more && (m_read.busy() || !m_hasMore))
        co_return;
    const qint64 requestPage = more ? m_page + 1 : 1;
    auto request = m_client.gitHubCollection(kind, scope, state, requestPage, token);
    co_await m_read.run(
        std::move(request), std::move(cancel),
        [this, more, requestPage, key](NativeGitHubCollection& page) {
            if (!more) {
                m_items.clear();
                m_ids.clear();
            }
            const size_t before = m_items.size();
            for (NativeGitHubItem& item : page.items) {
                if (m_ids.contains(item.id))
                    continue;
                m_ids.insert(item.id);
                m_items.push_back(std::move(item));
            }
            const size_t kept = m_items.size() - before;
            if (!more)
                emit rowsChanged({{RowChange::Kind::reset, 0, qsizetype(m_items.size())}});
            else if (kept > 0)
                emit rowsChanged({{RowChange::Kind::inserted, qsizetype(before), qsizetype(kept)}});
            m_hasMore = page.has_more && kept > 0;
            m_page = requestPage;
            m_loadedKey = key;
        },
        [this](const std::exception_ptr& failure) -> std::optional<QString> {
            if (tessary::accessRevoked(failure)) {
                revokeAccess();
                return std::nullopt;
            }
            // A 403 clears the list without counting as lost access.
            if (httpStatusOf(failure) == 403) {
                reset();
                m_read.setError(gitHubFailureMessage(failure));
                return std::nullopt;
            }
            return gitHubFailureMessage(failure);
        });
}

// ---- one entry ----

GitHubItemStore::GitHubItemStore(GitHubClient& client, NativeGitHubReference reference, QObject* parent)
    : WorkToolEntryStore(gitHubFailureMessage, true, parent), m_client(client), m_reference(std::move(reference))
{
}

QCoro::Task<> GitHubItemStore::load(QString token, CancellationToken cancel)
{
    auto request = m_client.gitHubItem(m_reference, token);
    co_await read(std::move(request), std::move(cancel));
}

} // namespace tessary

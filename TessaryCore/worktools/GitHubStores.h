#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/worktools/WorkToolClients.h"
#include "TessaryCore/worktools/WorkToolEntryStore.h"

#include <QCoroTask>
#include <QSet>

#include <optional>
#include <vector>

namespace tessary {

// One GitHub collection (kind, scope, state) paged by number, duplicates removed. A 403 clears the
// list without counting as lost access. It names the entries each change touched. Main thread only.
class NativeGitHubCollectionStore : public RowsNotifier {
    Q_OBJECT
public:
    explicit NativeGitHubCollectionStore(GitHubClient& client, QObject* parent = nullptr);

    const std::vector<NativeGitHubItem>& items() const { return m_items; }
    bool hasMore() const { return m_hasMore; }
    bool loading() const { return m_read.busy(); }
    const std::optional<QString>& error() const { return m_read.error(); }
    bool accessRevoked() const { return m_accessRevoked; }
    qint64 page() const { return m_page; }
    qint64 generation() const { return m_read.generation().value(); }
    const QString& collectionKey() const { return m_collectionKey; }
    const QString& loadedKey() const { return m_loadedKey; }

    // token ":" kind ":" scope ":" state.
    static QString requestKey(const QString& token, NativeGitHubKind kind, const QString& scope, const QString& state);

    void reset();
    void revokeAccess();
    QCoro::Task<> load(NativeGitHubKind kind, QString scope, QString state, QString token, bool more, bool skipIfLoaded,
                       CancellationToken cancel = {});

private:
    GitHubClient& m_client;
    std::vector<NativeGitHubItem> m_items;
    QSet<qint64> m_ids;
    bool m_hasMore = false;
    bool m_accessRevoked = false;
    qint64 m_page = 0;
    StoreRead m_read{this};
    QString m_collectionKey;
    QString m_loadedKey;
};

// One pull request, issue or repository, read anew on each appearance of its screen.
class GitHubItemStore : public WorkToolEntryStore<NativeGitHubItem> {
    Q_OBJECT
public:
    GitHubItemStore(GitHubClient& client, NativeGitHubReference reference, QObject* parent = nullptr);

    const NativeGitHubReference& reference() const { return m_reference; }
    const std::optional<NativeGitHubItem>& item() const { return m_entry; }

    QCoro::Task<> load(QString token, CancellationToken cancel = {});

private:
    GitHubClient& m_client;
    NativeGitHubReference m_reference;
};

} // namespace tessary

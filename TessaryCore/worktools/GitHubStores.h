#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/worktools/WorkToolClients.h"

#include <QCoroTask>
#include <QSet>

#include <optional>
#include <vector>

namespace tessary {

// One GitHub collection (kind, scope, state) paged by number, duplicates removed. A 403 clears the
// list without counting as lost access. Main thread only.
class GitHubCollectionStore : public ChangeNotifier {
    Q_OBJECT
public:
    explicit GitHubCollectionStore(GitHubClient& client, QObject* parent = nullptr);

    const std::vector<GitHubItem>& items() const { return m_items; }
    bool hasMore() const { return m_hasMore; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    bool accessRevoked() const { return m_accessRevoked; }
    qint64 page() const { return m_page; }
    qint64 generation() const { return m_generation.value(); }
    const QString& collectionKey() const { return m_collectionKey; }
    const QString& loadedKey() const { return m_loadedKey; }

    // token ":" kind ":" scope ":" state.
    static QString requestKey(const QString& token, GitHubKind kind, const QString& scope, const QString& state);

    void reset();
    void revokeAccess();
    QCoro::Task<> load(GitHubKind kind, QString scope, QString state, QString token, bool more, bool skipIfLoaded,
                       CancellationToken cancel = {});

private:
    GitHubClient& m_client;
    std::vector<GitHubItem> m_items;
    QSet<qint64> m_ids;
    bool m_hasMore = false;
    bool m_loading = false;
    std::optional<QString> m_error;
    bool m_accessRevoked = false;
    qint64 m_page = 0;
    Generation m_generation;
    QString m_collectionKey;
    QString m_loadedKey;
};

} // namespace tessary

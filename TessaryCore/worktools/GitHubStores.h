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

    const std::vector<NativeGitHubItem>& items() const { return items_; }
    bool hasMore() const { return hasMore_; }
    bool loading() const { return read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    bool accessRevoked() const { return accessRevoked_; }
    qint64 page() const { return page_; }
    qint64 generation() const { return read_.generation().value(); }
    const QString& collectionKey() const { return collectionKey_; }
    const QString& loadedKey() const { return loadedKey_; }

    // token ":" kind ":" scope ":" state.
    static QString requestKey(const QString& token, NativeGitHubKind kind, const QString& scope, const QString& state);

    void reset();
    void revokeAccess();
    QCoro::Task<> load(NativeGitHubKind kind, QString scope, QString state, QString token, bool more, bool skipIfLoaded,
                       CancellationToken cancel = {});

private:
    GitHubClient& client_;
    std::vector<NativeGitHubItem> items_;
    QSet<qint64> ids_;
    bool hasMore_ = false;
    bool accessRevoked_ = false;
    qint64 page_ = 0;
    StoreRead read_{this};
    QString collectionKey_;
    QString loadedKey_;
};

// One pull request, issue or repository, read anew on each appearance of its screen.
class GitHubItemStore : public WorkToolEntryStore<NativeGitHubItem> {
    Q_OBJECT
public:
    GitHubItemStore(GitHubClient& client, NativeGitHubReference reference, QObject* parent = nullptr);

    const NativeGitHubReference& reference() const { return reference_; }
    const std::optional<NativeGitHubItem>& item() const { return entry_; }

    QCoro::Task<> load(QString token, CancellationToken cancel = {});

private:
    GitHubClient& client_;
    NativeGitHubReference reference_;
};

} // namespace tessary

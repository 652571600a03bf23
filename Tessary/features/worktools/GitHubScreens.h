#pragma once

#include "Tessary/features/worktools/WorkToolScreen.h"
#include "TessaryCore/worktools/GitHubStores.h"

#include <functional>

namespace tessary {

// GitHub's first screen: the three collections as tiles, then the open repositories the user is in,
// searched among those loaded.
class GitHubHomeScreen : public WorkToolScreen {
    Q_OBJECT
public:
    explicit GitHubHomeScreen(WorkToolsSession& session);
    static MiniAppPage* page(WorkToolsSession& session);

    const NativeGitHubCollectionStore& store() const { return *store_; }
    const QString& query() const { return query_; }
    bool current() const { return hasRead(readKey()); }

    void setQuery(const QString& query);
    void more();
    void openCollection(NativeGitHubKind kind);
    void openRepository(int index);

    QString readKey() const override;
    bool hasRead(const QString& key) const override { return store_->loadedKey() == key; }
    void read(bool again, CancellationToken cancel) override;

protected:
    void accountReset() override;

private:
    void load(bool more, bool skipIfLoaded, CancellationToken cancel = {});

    NativeGitHubCollectionStore* store_;
    QString query_;
};

// One collection: pull requests (with the personal scope), issues, or repositories.
class GitHubCollectionScreen : public WorkToolScreen {
    Q_OBJECT
public:
    GitHubCollectionScreen(NativeGitHubKind kind, WorkToolsSession& session, std::function<void()> onAccessLost);
    static MiniAppPage* page(NativeGitHubKind kind, WorkToolsSession& session, std::function<void()> onAccessLost);

    NativeGitHubKind kind() const { return kind_; }
    const NativeGitHubCollectionStore& store() const { return *store_; }
    const QString& scope() const { return scope_; }
    const QString& state() const { return state_; }
    const QString& query() const { return query_; }

    void setScope(const QString& scope);
    void setState(const QString& state);
    void setQuery(const QString& query);
    void more();
    void openItem(int index);

    QString readKey() const override;
    bool hasRead(const QString& key) const override { return store_->loadedKey() == key; }
    void read(bool again, CancellationToken cancel) override;

protected:
    void accountReset() override;

private:
    void load(bool more, bool skipIfLoaded, CancellationToken cancel = {});

    NativeGitHubKind kind_;
    std::function<void()> onAccessLost_;
    NativeGitHubCollectionStore* store_;
    QString scope_ = QStringLiteral("involved");
    QString state_ = QStringLiteral("open");
    QString query_;
    AccessLostEdge accessLost_;
};

// One pull request, issue or repository, read on each appearance of its page; the body is Markdown.
class GitHubItemScreen : public WorkToolEntryScreen {
    Q_OBJECT
public:
    GitHubItemScreen(NativeGitHubReference reference, WorkToolsSession& session, std::function<void()> onAccessLost);
    static MiniAppPage* page(NativeGitHubReference reference, WorkToolsSession& session,
                             std::function<void()> onAccessLost);

    const GitHubItemStore& store() const { return *store_; }
    const NativeGitHubReference& reference() const { return store_->reference(); }
    void ask();
    void openInGitHub();
    void open(const QUrl& url) const { session().open(url); }

protected:
    void accountReset() override;
    void startLoad(const QString& token, CancellationToken cancel) override;

private:
    std::function<void()> onAccessLost_;
    GitHubItemStore* store_;
    AccessLostEdge accessLost_;
};

} // namespace tessary

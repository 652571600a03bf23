#pragma once

#include "Tessary/features/worktools/WorkToolScreen.h"
#include "TessaryCore/worktools/GitHubStores.h"

#include <functional>

namespace tessary {

// GitHub's first screen: the three collections as tiles, then the open repositories the user is in,
// searched among those loaded.
class GitHubHomeScreen : public WorkToolListScreen<NativeGitHubCollectionStore> {
    Q_OBJECT
public:
    explicit GitHubHomeScreen(WorkToolsSession& session);
    static MiniAppPage* page(WorkToolsSession& session);

    void setQuery(const QString& query);
    void more();
    void openCollection(NativeGitHubKind kind);
    void openRepository(int index);

    QString readKey() const override;

protected:
    void accountReset() override;
    void loadFor(const QString& token, bool more, bool skipIfLoaded, CancellationToken cancel) override;
};

// One collection: pull requests (with the personal scope), issues, or repositories.
class GitHubCollectionScreen : public WorkToolListScreen<NativeGitHubCollectionStore> {
    Q_OBJECT
public:
    GitHubCollectionScreen(NativeGitHubKind kind, WorkToolsSession& session, std::function<void()> onAccessLost);
    static MiniAppPage* page(NativeGitHubKind kind, WorkToolsSession& session, std::function<void()> onAccessLost);

    NativeGitHubKind kind() const { return kind_; }
    const QString& scope() const { return scope_; }
    const QString& state() const { return state_; }

    void setScope(const QString& scope);
    void setState(const QString& state);
    void setQuery(const QString& query);
    void more();
    void openItem(int index);

    QString readKey() const override;

protected:
    void accountReset() override;
    void loadFor(const QString& token, bool more, bool skipIfLoaded, CancellationToken cancel) override;

private:
    NativeGitHubKind kind_;
    QString scope_ = QStringLiteral("involved");
    QString state_ = QStringLiteral("open");
};

// One pull request, issue or repository, read on each appearance of its page; the body is Markdown.
class GitHubItemScreen : public WorkToolEntryScreenOf<GitHubItemStore> {
    Q_OBJECT
public:
    GitHubItemScreen(NativeGitHubReference reference, WorkToolsSession& session, std::function<void()> onAccessLost);
    static MiniAppPage* page(NativeGitHubReference reference, WorkToolsSession& session,
                             std::function<void()> onAccessLost);

    const NativeGitHubReference& reference() const { return store_->reference(); }
    void ask();
    void openInGitHub();
    void open(const QUrl& url) const { session().open(url); }

protected:
    void startLoad(const QString& token, CancellationToken cancel) override;
};

} // namespace tessary

#pragma once

#include "Tessary/features/worktools/ui/WorkToolBlocks.h"
#include "Tessary/features/worktools/ui/WorkToolDetailPage.h"
#include "Tessary/features/worktools/ui/WorkToolList.h"
#include "Tessary/features/worktools/ui/WorkToolStack.h"
#include "TessaryCore/worktools/GitHubStores.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tessary {

class WorkToolList;
class WorkToolsSession;

// What the row of one GitHub entry shows.
struct GitHubRow {
    static QString subtitle(const GitHubItem& item, GitHubKind kind);
    static QColor tint(const GitHubItem& item, GitHubKind kind);
    static WorkToolRow row(const GitHubItem& item, GitHubKind kind, int tag);
};

// GitHub's first screen: the three collections as tiles, then the open repositories the user is in.
class GitHubHomeView : public WorkToolPage {
    Q_OBJECT
public:
    GitHubHomeView(WorkToolsSession& session, QWidget* parent = nullptr);

    QString title() const override { return tr("GitHub"); }

    GitHubCollectionStore& store() const { return *store_; }
    WorkToolList* list() const { return list_; }
    WorkToolBlocks* blocks() const { return blocks_; }
    QLineEdit* searchField() const { return search_; }
    const std::optional<MiniAppLoadVisit::Outcome>& outcome() const { return outcome_.last(); }

    void openCollection(GitHubKind kind);
    void openRepository(int index);

protected:
    QString readKey() const override;
    void read(bool again, CancellationToken cancel) override;

private:
    void load(bool more, bool skipIfLoaded, CancellationToken cancel = {});
    void render();

    WorkToolsSession& session_;
    GitHubCollectionStore* store_;
    QString query_;
    QLineEdit* search_;
    WorkToolList* list_;
    WorkToolBlocks* blocks_;
    WorkToolOutcome outcome_;
};

// One collection: pull requests (with the personal scope), issues, or repositories.
class GitHubCollectionView : public WorkToolPage {
    Q_OBJECT
public:
    GitHubCollectionView(GitHubKind kind, WorkToolsSession& session, std::function<void()> onAccessLost,
                         QWidget* parent = nullptr);

    QString title() const override { return GitHubKinds::title(kind_); }
    GitHubCollectionStore& store() const { return *store_; }
    WorkToolList* list() const { return list_; }
    WorkToolBlocks* blocks() const { return blocks_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* scopePicker() const { return scopePicker_; }
    QComboBox* statePicker() const { return statePicker_; }
    const QString& scope() const { return scope_; }
    const QString& state() const { return state_; }

    void setScope(const QString& scope);
    void setState(const QString& state);
    void openItem(int index);

protected:
    QString readKey() const override;
    void read(bool again, CancellationToken cancel) override;

private:
    void load(bool more, bool skipIfLoaded, CancellationToken cancel = {});
    void render();

    GitHubKind kind_;
    WorkToolsSession& session_;
    std::function<void()> onAccessLost_;
    GitHubCollectionStore* store_;
    QString scope_ = QStringLiteral("involved");
    QString state_ = QStringLiteral("open");
    QString query_;
    QLineEdit* search_;
    QComboBox* scopePicker_ = nullptr;
    QComboBox* statePicker_ = nullptr;
    WorkToolList* list_;
    WorkToolBlocks* blocks_;
    AccessLostEdge accessLost_;
};

// One pull request, issue or repository, fetched by the screen on each appearance; the body is Markdown.
class GitHubItemView : public WorkToolDetailPage {
    Q_OBJECT
public:
    GitHubItemView(GitHubReference reference, WorkToolsSession& session, std::function<void()> onAccessLost,
                   QWidget* parent = nullptr);

    QString title() const override;
    const GitHubItemStore& store() const { return *store_; }
    const std::optional<GitHubItem>& item() const { return store_->item(); }
    const std::optional<QString>& error() const { return store_->error(); }
    bool loading() const { return store_->loading(); }
    void ask();
    void openInGitHub();

    // Header lines, for tests: the branches and the size of the change.
    static std::optional<QString> branchLine(const GitHubItem& item);
    static std::optional<QString> changeLine(const GitHubItem& item);

protected:
    void startLoad(const QString& token, CancellationToken cancel) override;
    void build(QVBoxLayout* column) override;

private:
    GitHubReference reference_;
    std::function<void()> onAccessLost_;
    GitHubItemStore* store_;
    AccessLostEdge accessLost_;
};

} // namespace tessary

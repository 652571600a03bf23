/*
 * Shows GitHub as a first page, a page per collection and a page per entry, with a helper that
 * turns an entry into a list row. The first two pages read through a collection store and show it
 * in a list with state blocks below, and each keeps its own search text. Their base class drives
 * them through readKey() and read(), and both have a load() for the actual request. The entry page
 * has no store: it keeps the item, the error and the loading flag itself and draws them in
 * build().
 */
#pragma once

#include "Tessary/features/worktools/ui/WorkToolBlocks.h"
#include "Tessary/features/worktools/ui/WorkToolDetailPage.h"
#include "Tessary/features/worktools/ui/WorkToolList.h"
#include "Tessary/features/worktools/ui/WorkToolStack.h"
#include "TessaryCore/worktools/NativeGitHubCollectionStore.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tessary {

class WorkToolList;
class WorkToolsSession;

// What the row of one GitHub entry shows.
struct NativeGitHubRow {
    static QString subtitle(const NativeGitHubItem& item, NativeGitHubKind kind);
    // An invalid colour is allowed: the row painter then draws the symbol in the secondary label
    // colour and the action pills in the accent colour.
    static QColor tint(const NativeGitHubItem& item, NativeGitHubKind kind);
    // The tag is what the list hands back in rowActivated and actionTriggered, so it has to lead
    // the receiver to this entry again.
    static WorkToolRow row(const NativeGitHubItem& item, NativeGitHubKind kind, int tag);
};

// GitHub's first screen: the three collections as tiles, then the open repositories the user is in.
class NativeGitHubView : public WorkToolPage {
    Q_OBJECT
public:
    NativeGitHubView(WorkToolsSession& session, QWidget* parent = nullptr);

    QString title() const override { return tr("GitHub"); }

    NativeGitHubCollectionStore& store() const { return *store_; }
    WorkToolList* list() const { return list_; }
    WorkToolBlocks* blocks() const { return blocks_; }
    QLineEdit* searchField() const { return search_; }
    const std::optional<MiniAppLoadVisit::Outcome>& outcome() const { return outcome_.last(); }

    void openCollection(NativeGitHubKind kind);
    void openRepository(int index);

protected:
    QString readKey() const override;
    void read(bool again, CancellationToken cancel) override;

private:
    // The two flags stand side by side and the compiler accepts them in either order: more comes
    // first, skipIfLoaded second.
    void load(bool more, bool skipIfLoaded, CancellationToken cancel = {});
    void render();

    WorkToolsSession& session_;
    NativeGitHubCollectionStore* store_;
    QString query_;
    QLineEdit* search_;
    WorkToolList* list_;
    WorkToolBlocks* blocks_;
    WorkToolOutcome outcome_;
};

// One collection: pull requests (with the personal scope), issues, or repositories.
class NativeGitHubCollectionView : public WorkToolPage {
    Q_OBJECT
public:
    // The callback is stored for the life of the page, so whatever it captures by reference or
    // pointer has to last as long.
    NativeGitHubCollectionView(NativeGitHubKind kind, WorkToolsSession& session, std::function<void()> onAccessLost,
                               QWidget* parent = nullptr);

    QString title() const override { return NativeGitHubKinds::title(kind_); }
    NativeGitHubCollectionStore& store() const { return *store_; }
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

    NativeGitHubKind kind_;
    WorkToolsSession& session_;
    std::function<void()> onAccessLost_;
    NativeGitHubCollectionStore* store_;
    // A new page starts with this scope and, below, with the open state, until setScope() or
    // setState() is called.
    QString scope_ = QStringLiteral("involved");
    QString state_ = QStringLiteral("open");
    QString query_;
    QLineEdit* search_;
    // Both pickers start as null, unlike the search field, so a page that makes no picker hands
    // out null from its getter.
    QComboBox* scopePicker_ = nullptr;
    QComboBox* statePicker_ = nullptr;
    WorkToolList* list_;
    WorkToolBlocks* blocks_;
    AccessLostEdge accessLost_;
};

// One pull request, issue or repository, fetched by the screen on each appearance; the body is Markdown.
class NativeGitHubDetailView : public WorkToolDetailPage {
    Q_OBJECT
public:
    // The reference is taken by value and kept, so the caller's copy may go away. The session is
    // not stored in a member of this class, unlike in the two list pages.
    NativeGitHubDetailView(NativeGitHubReference reference, WorkToolsSession& session,
                           std::function<void()> onAccessLost, QWidget* parent = nullptr);

    QString title() const override;
    const std::optional<NativeGitHubItem>& item() const { return item_; }
    const std::optional<QString>& error() const { return error_; }
    bool loading() const { return loading_; }
    void ask();
    void openInGitHub();

    // Header lines, for tests: the branches and the size of the change.
    static std::optional<QString> branchLine(const NativeGitHubItem& item);
    // An empty result means that the item has no such line to show. Being static, it works from
    // the item passed in and needs no page.
    static std::optional<QString> changeLine(const NativeGitHubItem& item);

protected:
    void startLoad(const QString& token, CancellationToken cancel) override;
    void build(QVBoxLayout* column) override;

private:
    NativeGitHubReference reference_;
    std::function<void()> onAccessLost_;
    std::optional<NativeGitHubItem> item_;
    std::optional<QString> error_;
    // True from the start, so a page that has neither an item nor an error yet counts as loading
    // and not as finished with nothing.
    bool loading_ = true;
};

} // namespace tessary

/*
 * Declares three pages over GitHub data: a home page, a page for one collection and a page for one
 * item. Each page keeps a reference to a screen object and reaches the store through it, so the
 * state that is drawn lives outside the widgets. The two list pages pair a search field with rows,
 * a list and status blocks, and redraw through a private render(). The item page instead fills a
 * column in build().
 */
#pragma once

#include "Tessary/features/worktools/GitHubScreens.h"
#include "Tessary/features/worktools/ui/WorkToolBlocks.h"
#include "Tessary/features/worktools/ui/WorkToolDetailPage.h"
#include "Tessary/features/worktools/ui/WorkToolList.h"

class QComboBox;
class QLineEdit;

namespace tessary {

class KitSegmentedControl;

// What the row of one GitHub entry shows.
struct NativeGitHubRow {
    static QString subtitle(const NativeGitHubItem& item, NativeGitHubKind kind);
    static QColor tint(const NativeGitHubItem& item, NativeGitHubKind kind);
    // The tag is the caller's number for the entry. It travels with the row, so a later click can
    // be traced back to the entry.
    static WorkToolRow row(const NativeGitHubItem& item, NativeGitHubKind kind, int tag);
};

// Draws GitHub's first screen: the collections' tiles, then the repositories that pass the search.
class NativeGitHubView : public MiniAppPage {
    Q_OBJECT
public:
    explicit NativeGitHubView(GitHubHomeScreen& screen, QWidget* parent = nullptr);

    QString title() const override { return tr("GitHub"); }

    GitHubHomeScreen& screen() const { return screen_; }
    // Asked of the screen on each call, so the page holds no store pointer of its own that could
    // go stale.
    const NativeGitHubCollectionStore& store() const { return screen_.store(); }
    WorkToolList* list() const { return list_; }
    WorkToolBlocks* blocks() const { return blocks_; }
    QLineEdit* searchField() const { return search_; }
    const std::optional<MiniAppLoadVisit::Outcome>& outcome() const { return outcome_.last(); }

private:
    void render();

    // A reference, not ownership: the screen has to outlive the page, since the accessors read
    // through it.
    GitHubHomeScreen& screen_;
    QLineEdit* search_;
    WorkToolRows* rows_;
    WorkToolList* list_;
    WorkToolBlocks* blocks_;
    WorkToolOutcome outcome_;
    QString shownQuery_;
};

// Draws one collection: its pickers and the entries that pass the search.
class NativeGitHubCollectionView : public MiniAppPage {
    Q_OBJECT
public:
    explicit NativeGitHubCollectionView(GitHubCollectionScreen& screen, QWidget* parent = nullptr);

    // The title follows the screen's kind, which lets one class serve several collections.
    QString title() const override { return GitHubKinds::title(screen_.kind()); }
    GitHubCollectionScreen& screen() const { return screen_; }
    const NativeGitHubCollectionStore& store() const { return screen_.store(); }
    WorkToolList* list() const { return list_; }
    WorkToolBlocks* blocks() const { return blocks_; }
    QLineEdit* searchField() const { return search_; }
    KitSegmentedControl* scopePicker() const { return scopePicker_; }
    QComboBox* statePicker() const { return statePicker_; }

private:
    void render();

    GitHubCollectionScreen& screen_;
    QLineEdit* search_;
    // Both pickers start as null, unlike the pointers without an initialiser, so their accessors
    // return null until a picker is assigned.
    KitSegmentedControl* scopePicker_ = nullptr;
    QComboBox* statePicker_ = nullptr;
    WorkToolRows* rows_;
    WorkToolList* list_;
    WorkToolBlocks* blocks_;
    QString shownQuery_;
};

// Draws one pull request, issue or repository.
class NativeGitHubDetailView : public WorkToolDetailPage {
    Q_OBJECT
public:
    explicit NativeGitHubDetailView(GitHubItemScreen& screen, QWidget* parent = nullptr);

    QString title() const override;
    GitHubItemScreen& screen() const { return screen_; }
    const GitHubItemStore& store() const { return screen_.store(); }
    const std::optional<NativeGitHubItem>& item() const { return screen_.store().item(); }

    // Header lines: the branches and the size of the change.
    static std::optional<QString> branchLine(const NativeGitHubItem& item);
    // An empty optional means there is no line to show, which is distinct from a line with blank
    // text.
    static std::optional<QString> changeLine(const NativeGitHubItem& item);

protected:
    void build(QVBoxLayout* column) override;

private:
    GitHubItemScreen& screen_;
};

} // namespace tessary

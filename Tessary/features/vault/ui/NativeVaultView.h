#pragma once

#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"
#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/ListRows.h"
#include "TessaryCore/vault/VaultItemsStore.h"
#include "TessaryCore/vault/VaultListRules.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessary {

class MiniAppPageStack;
class MiniDesignAction;
class MiniDesignEmpty;
class MiniDesignLoading;
class MiniDesignNotice;
class NativeVaultDetailView;
class VaultEditorPage;
class PaintedListView;
class VaultListScreen;
class VaultSession;

// The rows of the vault list: indices into the loaded items, in the order shown. A new set of rows
// is announced as the rows it inserted, removed or changed against what the rows read before.
class VaultItemRows : public ListRows {
    Q_OBJECT
public:
    enum Role { symbolRole = Qt::UserRole + 1, subtitleRole };
    using ListRows::ListRows;

    // `startOver`: nothing of the rows shown stays (another account's items).
    void setRows(const std::vector<NativeVaultItem>* items, std::vector<int> rows, bool startOver = false);
    const std::vector<int>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : followedCount(); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // What a row reads.
    struct Shown {
        std::optional<QString> id;
        QString title;
        QString subtitle;
        QString symbol;
        bool operator==(const Shown&) const = default;
    };

    const std::vector<NativeVaultItem>* items_ = nullptr;
    std::vector<int> rows_;
    std::vector<Shown> shown_;
};

// The vault: its items narrowed by a search and a filter chip, an item's page, the editor and the
// new-item chooser pushed over it. While the window is not active a cover hides everything. Its
// screen reads the items; the page draws them and hands its input back.
class NativeVaultView : public MiniAppPage {
    Q_OBJECT
public:
    explicit NativeVaultView(VaultListScreen& screen, QWidget* parent = nullptr);
    ~NativeVaultView() override;

    QString title() const override { return QStringLiteral("Vault"); }
    VaultListScreen& screen() const { return screen_; }

    const std::vector<NativeVaultItem>& items() const { return store_.items(); }
    VaultItemRows& model() { return *model_; }
    bool loading() const { return store_.loading(); }
    const std::optional<QString>& error() const { return store_.error(); }
    bool cardsAllowed() const { return store_.cardsAllowed(); }
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;
    QLineEdit* searchField() const { return search_; }
    PaintedListView* list() const { return list_; }
    QWidget* cover() const { return cover_; }
    NativeVaultDetailView* detail() const;
    VaultEditorPage* editor() const;
    QWidget* chooser() const { return chooser_; }
    // The linked contact's page over an item's page.
    QWidget* contactPage() const { return contact_; }
    QPushButton* addButton() const { return add_; }

    void setQuery(const QString& query);
    void setFilter(const QString& filter);
    void openRow(int row);
    void openNewItem();
    void chooseTemplate(NativeVaultTemplate templ);
    void openContact(const QString& contactID);
    // Takes the top page away at once.
    void back();
    // The back control and Escape: the editor leaves through its own cancel, which asks first when
    // there are changes, and never while it saves.
    void goBack() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reset();
    void refreshRows(bool startOver = false);
    void render();
    // The titles of the pages over the list.
    void syncBar();
    // `barItems`, when given, stand at the bar's trailing edge while the page is on top.
    void push(QWidget* page, QWidget* barItems = nullptr);
    // A page pushed or gone: the vault lets go of the pages that went.
    void topChanged();
    void holdFocus();
    void openEditor(std::optional<NativeVaultItem> existing, NativeVaultTemplate templ);
    void syncCover();

    VaultListScreen& screen_;
    VaultSession& session_;
    const VaultListRules& rules_;
    VaultItemsStore& store_;
    QString query_;
    QString filter_ = QStringLiteral("all");
    LoadOutcomeReport report_;
    std::optional<QString> openedID_;
    // An editor left without edits as the vault disappeared gives way to a fresh one when the vault shows
    // again: a new item's by its template, an item's from its page.
    std::optional<NativeVaultTemplate> reopenNew_;
    bool reopenEdit_ = false;

    VaultItemRows* model_;
    QPushButton* add_;
    MiniAppPageStack* stack_;
    // The pages over the list, until they are deleted.
    std::vector<QPointer<QWidget>> pushed_;
    QLineEdit* search_;
    QHBoxLayout* chips_;
    PaintedListView* list_;
    MiniDesignLoading* loadingBlock_ = nullptr;
    QWidget* errorBlock_;
    MiniDesignNotice* notice_ = nullptr;
    MiniDesignAction* retry_;
    QWidget* emptyBlock_;
    // Takes the room the list leaves while it is hidden, so the blocks above keep their places.
    QWidget* filler_;
    QLabel* emptyTitle_;
    QLabel* emptyMessage_;
    MiniDesignAction* addFirst_;
    QWidget* cover_;
    QPointer<NativeVaultDetailView> detail_;
    QPointer<VaultEditorPage> editor_;
    QPointer<QWidget> chooser_;
    QPointer<QWidget> contact_;
};

} // namespace tessary

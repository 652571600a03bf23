/*
 * Shows Monday in three pages: the boards, one board's items and a single item. Each page holds
 * its screen object by reference and reads the stores, the search text and the status through it
 * at the time of the call, so that state lives in the screen and not in the page. The first two
 * pages declare their own render(), while the item page uses the queued rebuild of its base class,
 * which ends in build(). A screen must outlive its page.
 */
#pragma once

#include "Tessary/features/worktools/MondayScreens.h"
#include "Tessary/features/worktools/ui/WorkToolBlocks.h"
#include "Tessary/features/worktools/ui/WorkToolDetailPage.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace tessary {

class WorkToolList;
class WorkToolRows;

// Draws Monday's boards: the search, the workspace header, the boards as cards and the states.
class NativeMondayView : public MiniAppPage {
    Q_OBJECT
public:
    explicit NativeMondayView(MondayBoardsScreen& screen, QWidget* parent = nullptr);

    QString title() const override { return tr("Boards"); }

    const NativeMondayBoardsStore& store() const { return screen_.store(); }
    MondayBoardsScreen& screen() const { return screen_; }
    const QString& query() const { return screen_.query(); }
    QLineEdit* searchField() const { return search_; }
    WorkToolList* list() const { return list_; }
    WorkToolBlocks* blocks() const { return blocks_; }
    // Empty until a known outcome is reported, and empty again after a report without one, so test
    // it before reading the value.
    const std::optional<MiniAppLoadVisit::Outcome>& outcome() const { return outcome_.last(); }

private:
    void render();

    MondayBoardsScreen& screen_;
    QLineEdit* search_;
    WorkToolRows* rows_;
    WorkToolList* list_;
    WorkToolBlocks* blocks_;
    WorkToolOutcome outcome_;
};

// Draws one board: its description, the status picker and the items.
class NativeMondayBoardView : public MiniAppPage {
    Q_OBJECT
public:
    explicit NativeMondayBoardView(MondayBoardScreen& screen, QWidget* parent = nullptr);

    // Read from the board at each call, so a changed name shows at the next call without a copy to
    // update here.
    QString title() const override { return screen_.board().name; }
    const NativeMondayBoardStore& store() const { return screen_.store(); }
    MondayBoardScreen& screen() const { return screen_; }
    const QString& status() const { return screen_.status(); }
    QLineEdit* searchField() const { return search_; }
    QComboBox* statusPicker() const { return picker_; }
    QLabel* description() const { return description_; }
    WorkToolList* list() const { return list_; }
    WorkToolBlocks* blocks() const { return blocks_; }

private:
    void render();

    MondayBoardScreen& screen_;
    QLineEdit* search_;
    QLabel* description_;
    QComboBox* picker_;
    WorkToolRows* rows_;
    WorkToolList* list_;
    WorkToolBlocks* blocks_;
    bool syncingPicker_ = false;
};

// Draws one item: the board's and the item's names, every column as a fact, and the actions.
class NativeMondayItemView : public WorkToolDetailPage {
    Q_OBJECT
public:
    explicit NativeMondayItemView(MondayItemScreen& screen, QWidget* parent = nullptr);

    QString title() const override { return tr("Item"); }
    MondayItemScreen& screen() const { return screen_; }
    const MondayItemStore& store() const { return screen_.store(); }
    const NativeMondayItem* item() const { return screen_.store().item(); }

protected:
    // Runs after the column was cleared, so widgets made here last only until the next rebuild.
    void build(QVBoxLayout* column) override;

private:
    // The base class keeps its own reference private and typed as WorkToolEntryScreen; this one
    // gives access to the Monday item and store.
    MondayItemScreen& screen_;
};

} // namespace tessary

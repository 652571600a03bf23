#pragma once

#include "Tessary/features/worktools/ui/WorkToolBlocks.h"
#include "Tessary/features/worktools/ui/WorkToolDetailPage.h"
#include "Tessary/features/worktools/ui/WorkToolStack.h"
#include "TessaryCore/worktools/MondayStores.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tessary {

class WorkToolList;
class WorkToolsSession;

// Monday's first screen: the boards of the connected workspace, searched by the backend on submit,
// paged as the end of the list comes into view.
class MondayBoardsView : public WorkToolPage {
    Q_OBJECT
public:
    MondayBoardsView(WorkToolsSession& session, QWidget* parent = nullptr);

    QString title() const override { return tr("Boards"); }

    MondayBoardsStore& store() const { return *store_; }
    const QString& query() const { return query_; }
    QLineEdit* searchField() const { return search_; }
    WorkToolList* list() const { return list_; }
    WorkToolBlocks* blocks() const { return blocks_; }
    const std::optional<MiniAppLoadVisit::Outcome>& outcome() const { return outcome_.last(); }

    void openBoard(int index);

protected:
    QString readKey() const override;
    void read(bool again, CancellationToken cancel) override;

private:
    void load(bool more, CancellationToken cancel = {});
    void render();
    void tokenChanged();

    WorkToolsSession& session_;
    MondayBoardsStore* store_;
    QString query_;
    QLineEdit* search_;
    WorkToolList* list_;
    WorkToolBlocks* blocks_;
    WorkToolOutcome outcome_;
};

// One board: its description, the status filter, and the items page by page.
class MondayBoardView : public WorkToolPage {
    Q_OBJECT
public:
    MondayBoardView(MondayBoard board, WorkToolsSession& session, std::function<void()> onAccessLost,
                    QWidget* parent = nullptr);

    QString title() const override { return board_.name; }
    MondayBoardStore& store() const { return *store_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* statusPicker() const { return picker_; }
    QLabel* description() const { return description_; }
    WorkToolList* list() const { return list_; }
    WorkToolBlocks* blocks() const { return blocks_; }
    const QString& status() const { return status_; }

    void setStatus(const QString& status);
    void openItem(int index);
    // The picker's choices: "All statuses" (""), the board's labels, and a selection they lack.
    std::vector<std::pair<QString, QString>> statusChoices() const;

protected:
    QString readKey() const override;
    void read(bool again, CancellationToken cancel) override;

private:
    void load(bool more, CancellationToken cancel = {});
    void render();
    void tokenChanged();
    void loseAccessFromItem();

    MondayBoard board_;
    WorkToolsSession& session_;
    std::function<void()> onAccessLost_;
    MondayBoardStore* store_;
    QString query_;
    QString status_;
    QLineEdit* search_;
    QLabel* description_;
    QComboBox* picker_;
    WorkToolList* list_;
    WorkToolBlocks* blocks_;
    AccessLostEdge accessLost_;
    bool syncingPicker_ = false;
};

// One Monday item with every column value as a fact; fetched by the screen itself on each appearance.
class MondayItemView : public WorkToolDetailPage {
    Q_OBJECT
public:
    MondayItemView(QString boardID, QString itemID, WorkToolsSession& session, std::function<void()> onAccessLost,
                   QWidget* parent = nullptr);

    QString title() const override { return tr("Item"); }
    const MondayItemStore& store() const { return *store_; }
    const std::optional<MondayPage>& data() const { return store_->page(); }
    const std::optional<QString>& error() const { return store_->error(); }
    bool loading() const { return store_->loading(); }
    // The item shown: the first entry of the answer with the item's id.
    const MondayItem* item() const { return store_->item(); }
    // The address "Open in Monday" opens, when the item's link passes the check.
    std::optional<QUrl> openAddress() const;
    void ask();
    void openInMonday();

protected:
    void startLoad(const QString& token, CancellationToken cancel) override;
    void build(QVBoxLayout* column) override;

private:
    std::function<void()> onAccessLost_;
    MondayItemStore* store_;
    AccessLostEdge accessLost_;
};

// The first "status", "people" and "date" fields a Monday item row shows.
struct MondayItemRowFields {
    QString status;
    QString people;
    std::optional<QString> date;
    static MondayItemRowFields of(const MondayItem& item);
};

} // namespace tessary

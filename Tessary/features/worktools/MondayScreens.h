#pragma once

#include "Tessary/features/worktools/WorkToolScreen.h"
#include "TessaryCore/worktools/MondayStores.h"

#include <QUrl>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tessary {

// Monday's first screen: the boards of the connected workspace, searched by the backend on
// submit, paged as the end of the list comes into view.
class MondayBoardsScreen : public WorkToolScreen {
    Q_OBJECT
public:
    explicit MondayBoardsScreen(WorkToolsSession& session);
    static MiniAppPage* page(WorkToolsSession& session);

    const NativeMondayBoardsStore& store() const { return *store_; }
    const QString& query() const { return query_; }
    // What is loaded answers the search shown.
    bool current() const { return hasRead(readKey()); }

    void search(const QString& query);
    void more(CancellationToken cancel);
    void openBoard(int index);

    QString readKey() const override;
    bool hasRead(const QString& key) const override { return store_->loadedKey() == key; }
    void read(bool again, CancellationToken cancel) override;

protected:
    void accountReset() override;

private:
    void load(bool more, CancellationToken cancel);

    NativeMondayBoardsStore* store_;
    QString query_;
};

// One board: its description, the status filter, and the items page by page.
class MondayBoardScreen : public WorkToolScreen {
    Q_OBJECT
public:
    MondayBoardScreen(NativeMondayBoard board, WorkToolsSession& session, std::function<void()> onAccessLost);
    static MiniAppPage* page(NativeMondayBoard board, WorkToolsSession& session, std::function<void()> onAccessLost);

    const NativeMondayBoard& board() const { return board_; }
    const NativeMondayBoardStore& store() const { return *store_; }
    const QString& query() const { return query_; }
    const QString& status() const { return status_; }
    // The picker's choices: "All statuses" (""), the board's labels, and a selection they lack.
    std::vector<std::pair<QString, QString>> statusChoices() const;

    void search(const QString& query);
    void setStatus(const QString& status);
    void more(CancellationToken cancel);
    void openItem(int index);

    QString readKey() const override;
    bool hasRead(const QString& key) const override { return store_->loadedKey() == key; }
    void read(bool again, CancellationToken cancel) override;

protected:
    void accountReset() override;

private:
    void load(bool more, CancellationToken cancel);
    void loseAccessFromItem();

    NativeMondayBoard board_;
    std::function<void()> onAccessLost_;
    NativeMondayBoardStore* store_;
    QString query_;
    QString status_;
    AccessLostEdge accessLost_;
};

// One Monday item with every column value as a fact; read on each appearance of its page.
class MondayItemScreen : public WorkToolEntryScreen {
    Q_OBJECT
public:
    MondayItemScreen(QString boardID, QString itemID, WorkToolsSession& session, std::function<void()> onAccessLost);
    static MiniAppPage* page(QString boardID, QString itemID, WorkToolsSession& session,
                             std::function<void()> onAccessLost);

    const MondayItemStore& store() const { return *store_; }
    // The address "Open in Monday" opens, when the item's link passes the check.
    std::optional<QUrl> openAddress() const;
    void ask();
    void openInMonday();

protected:
    void accountReset() override;
    void startLoad(const QString& token, CancellationToken cancel) override;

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
    static MondayItemRowFields of(const NativeMondayItem& item);
};

} // namespace tessary

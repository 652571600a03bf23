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
class MondayBoardsScreen : public WorkToolListScreen<NativeMondayBoardsStore> {
    Q_OBJECT
public:
    explicit MondayBoardsScreen(WorkToolsSession& session);
    static MiniAppPage* page(WorkToolsSession& session);

    void search(const QString& query);
    void more(CancellationToken cancel);
    void openBoard(int index);

    QString readKey() const override;

protected:
    void loadFor(const QString& token, bool more, bool skipIfLoaded, CancellationToken cancel) override;
};

// One board: its description, the status filter, and the items page by page.
class MondayBoardScreen : public WorkToolListScreen<NativeMondayBoardStore> {
    Q_OBJECT
public:
    MondayBoardScreen(NativeMondayBoard board, WorkToolsSession& session, std::function<void()> onAccessLost);
    static MiniAppPage* page(NativeMondayBoard board, WorkToolsSession& session, std::function<void()> onAccessLost);

    const NativeMondayBoard& board() const { return board_; }
    const QString& status() const { return status_; }
    // The picker's choices: "All statuses" (""), the board's labels, and a selection they lack.
    std::vector<std::pair<QString, QString>> statusChoices() const;

    void search(const QString& query);
    void setStatus(const QString& status);
    void more(CancellationToken cancel);
    void openItem(int index);

    QString readKey() const override;

protected:
    void accountReset() override;
    void loadFor(const QString& token, bool more, bool skipIfLoaded, CancellationToken cancel) override;

private:
    NativeMondayBoard board_;
    QString status_;
};

// One Monday item with every column value as a fact; read on each appearance of its page.
class MondayItemScreen : public WorkToolEntryScreenOf<MondayItemStore> {
    Q_OBJECT
public:
    MondayItemScreen(QString boardID, QString itemID, WorkToolsSession& session, std::function<void()> onAccessLost);
    static MiniAppPage* page(QString boardID, QString itemID, WorkToolsSession& session,
                             std::function<void()> onAccessLost);

    // The address "Open in Monday" opens, when the item's link passes the check.
    std::optional<QUrl> openAddress() const;
    void ask();
    void openInMonday();

protected:
    void startLoad(const QString& token, CancellationToken cancel) override;
};

// The first "status", "people" and "date" fields a Monday item row shows.
struct MondayItemRowFields {
    QString status;
    QString people;
    std::optional<QString> date;
    static MondayItemRowFields of(const NativeMondayItem& item);
};

} // namespace tessary

#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/worktools/WorkToolClients.h"
#include "TessaryCore/worktools/WorkToolEntryStore.h"

#include <QCoroTask>
#include <QSet>

#include <optional>
#include <vector>

namespace tessary {

// The boards list: a backend search, cursor paging with duplicate removal, and a guard that keeps
// only the newest load's outcome. It names the boards each change touched. Main thread only.
class NativeMondayBoardsStore : public RowsNotifier {
    Q_OBJECT
public:
    explicit NativeMondayBoardsStore(MondayClient& client, QObject* parent = nullptr);

    const std::vector<NativeMondayBoard>& boards() const { return boards_; }
    const std::optional<QString>& cursor() const { return cursor_; }
    bool loading() const { return read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    qint64 generation() const { return read_.generation().value(); }
    const QString& key() const { return key_; }
    const QString& loadedKey() const { return loadedKey_; }
    const QSet<QString>& consumedCursors() const { return consumedCursors_; }

    // token ":" query: the screens build the same key to tell whether a load is needed.
    static QString requestKey(const QString& token, const QString& query);

    void reset();
    QCoro::Task<> load(QString token, QString query, bool more, CancellationToken cancel = {});
    // After a board screen reports lost access: cleared, with the reconnect sentence.
    void loseAccess();

private:
    MondayClient& client_;
    std::vector<NativeMondayBoard> boards_;
    QSet<QString> ids_;
    std::optional<QString> cursor_;
    StoreRead read_{this};
    QString key_;
    QString loadedKey_;
    QSet<QString> consumedCursors_;
};

// One board's header, status labels and items, for a search and a status filter; it names the items
// each change touched.
class NativeMondayBoardStore : public RowsNotifier {
    Q_OBJECT
public:
    explicit NativeMondayBoardStore(MondayClient& client, QObject* parent = nullptr);

    const std::optional<NativeMondayBoard>& board() const { return board_; }
    const std::vector<NativeMondayItem>& items() const { return items_; }
    const std::vector<QString>& statuses() const { return statuses_; }
    const std::optional<QString>& cursor() const { return cursor_; }
    bool loading() const { return read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    bool accessRevoked() const { return accessRevoked_; }
    qint64 generation() const { return read_.generation().value(); }
    const QString& key() const { return key_; }
    const QString& loadedKey() const { return loadedKey_; }
    const QSet<QString>& consumedCursors() const { return consumedCursors_; }

    // token ":" board ":" query ":" status.
    static QString requestKey(const QString& token, const QString& boardID, const QString& query,
                              const QString& status);

    void reset();
    QCoro::Task<> load(QString boardID, QString token, QString query, QString status, bool more,
                       CancellationToken cancel = {});
    // Reset, then marked as having lost access with the reconnect sentence.
    void loseAccess();

private:
    MondayClient& client_;
    std::optional<NativeMondayBoard> board_;
    std::vector<NativeMondayItem> items_;
    QSet<QString> ids_;
    std::vector<QString> statuses_;
    std::optional<QString> cursor_;
    bool accessRevoked_ = false;
    StoreRead read_{this};
    QString key_;
    QString loadedKey_;
    QSet<QString> consumedCursors_;
};

// One item with every column value, read anew on each appearance of its screen.
class MondayItemStore : public WorkToolEntryStore<NativeMondayPage> {
    Q_OBJECT
public:
    MondayItemStore(MondayClient& client, QString boardID, QString itemID, QObject* parent = nullptr);

    const QString& boardID() const { return boardID_; }
    const std::optional<NativeMondayPage>& page() const { return entry_; }
    // The item shown: the first entry of the answer with the item's id.
    const NativeMondayItem* item() const;

    QCoro::Task<> load(QString token, CancellationToken cancel = {});

private:
    MondayClient& client_;
    QString boardID_;
    QString itemID_;
};

} // namespace tessary

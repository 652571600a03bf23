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

    const std::vector<NativeMondayBoard>& boards() const { return m_boards; }
    const std::optional<QString>& cursor() const { return m_cursor; }
    bool loading() const { return m_read.busy(); }
    const std::optional<QString>& error() const { return m_read.error(); }
    qint64 generation() const { return m_read.generation().value(); }
    const QString& key() const { return m_key; }
    const QString& loadedKey() const { return m_loadedKey; }
    const QSet<QString>& consumedCursors() const { return m_consumedCursors; }

    // token ":" query: the screens build the same key to tell whether a load is needed.
    static QString requestKey(const QString& token, const QString& query);

    void reset();
    QCoro::Task<> load(QString token, QString query, bool more, CancellationToken cancel = {});
    // After a board screen reports lost access: cleared, with the reconnect sentence.
    void loseAccess();

private:
    MondayClient& m_client;
    std::vector<NativeMondayBoard> m_boards;
    QSet<QString> m_ids;
    std::optional<QString> m_cursor;
    StoreRead m_read{this};
    QString m_key;
    QString m_loadedKey;
    QSet<QString> m_consumedCursors;
};

// One board's header, status labels and items, for a search and a status filter; it names the items
// each change touched.
class NativeMondayBoardStore : public RowsNotifier {
    Q_OBJECT
public:
    explicit NativeMondayBoardStore(MondayClient& client, QObject* parent = nullptr);

    const std::optional<NativeMondayBoard>& board() const { return m_board; }
    const std::vector<NativeMondayItem>& items() const { return m_items; }
    const std::vector<QString>& statuses() const { return m_statuses; }
    const std::optional<QString>& cursor() const { return m_cursor; }
    bool loading() const { return m_read.busy(); }
    const std::optional<QString>& error() const { return m_read.error(); }
    bool accessRevoked() const { return m_accessRevoked; }
    qint64 generation() const { return m_read.generation().value(); }
    const QString& key() const { return m_key; }
    const QString& loadedKey() const { return m_loadedKey; }
    const QSet<QString>& consumedCursors() const { return m_consumedCursors; }

    // token ":" board ":" query ":" status.
    static QString requestKey(const QString& token, const QString& boardID, const QString& query,
                              const QString& status);

    void reset();
    QCoro::Task<> load(QString boardID, QString token, QString query, QString status, bool more,
                       CancellationToken cancel = {});
    // Reset, then marked as having lost access with the reconnect sentence.
    void loseAccess();

private:
    MondayClient& m_client;
    std::optional<NativeMondayBoard> m_board;
    std::vector<NativeMondayItem> m_items;
    QSet<QString> m_ids;
    std::vector<QString> m_statuses;
    std::optional<QString> m_cursor;
    bool m_accessRevoked = false;
    StoreRead m_read{this};
    QString m_key;
    QString m_loadedKey;
    QSet<QString> m_consumedCursors;
};

// One item with every column value, read anew on each appearance of its screen.
class MondayItemStore : public WorkToolEntryStore<NativeMondayPage> {
    Q_OBJECT
public:
    MondayItemStore(MondayClient& client, QString boardID, QString itemID, QObject* parent = nullptr);

    const QString& boardID() const { return m_boardID; }
    const std::optional<NativeMondayPage>& page() const { return m_entry; }
    // The item shown: the first entry of the answer with the item's id.
    const NativeMondayItem* item() const;

    QCoro::Task<> load(QString token, CancellationToken cancel = {});

private:
    MondayClient& m_client;
    QString m_boardID;
    QString m_itemID;
};

} // namespace tessary

#include "TessaryCore/worktools/MondayStores.h"

#include "TessaryCore/worktools/WorkToolRules.h"

namespace tessary {

namespace {

// Appends the entries whose id is not yet in `ids`; a repeated id keeps its first occurrence. A first
// page replaces the list. The rows that changed: the whole list, or the entries kept at its end.
template <typename T>
std::vector<RowChange> mergePage(std::vector<T>& into, QSet<QString>& ids, std::vector<T>&& page, bool more,
                                 size_t& kept)
{
    if (!more) {
        into.clear();
        ids.clear();
    }
    const size_t before = into.size();
    for (T& entry : page) {
        if (ids.contains(entry.id))
            continue;
        ids.insert(entry.id);
        into.push_back(std::move(entry));
    }
    kept = into.size() - before;
    if (!more)
        return {{RowChange::Kind::reset, 0, qsizetype(into.size())}};
    if (kept == 0)
        return {};
    return {{RowChange::Kind::inserted, qsizetype(before), qsizetype(kept)}};
}

constexpr RowChange cleared{RowChange::Kind::reset, 0, 0};

bool usableCursor(const std::optional<QString>& cursor, const QSet<QString>& consumed)
{
    return cursor && !cursor->isEmpty() && !consumed.contains(*cursor);
}

// The cursor a page is asked with into `sent`: none for a first page, which forgets the cursors
// used, else the one held. False when no further page can be asked for now.
bool nextPage(bool more, bool busy, const std::optional<QString>& cursor, QSet<QString>& consumed,
              std::optional<QString>& sent)
{
    if (!more) {
        consumed.clear();
        return true;
    }
    if (busy || !cursor || consumed.contains(*cursor))
        return false;
    sent = cursor;
    return true;
}

} // namespace

// ---- boards ----

NativeMondayBoardsStore::NativeMondayBoardsStore(MondayClient& client, QObject* parent)
    : RowsNotifier(parent), m_client(client)
{
}

QString NativeMondayBoardsStore::requestKey(const QString& token, const QString& query)
{
    return token + u':' + query;
}

void NativeMondayBoardsStore::reset()
{
    m_read.reset();
    m_boards.clear();
    m_ids.clear();
    m_cursor.reset();
    m_key.clear();
    m_loadedKey.clear();
    m_consumedCursors.clear();
    emit rowsChanged({cleared});
    emit changed();
}

void NativeMondayBoardsStore::loseAccess()
{
    reset();
    m_read.setError(QString::fromLatin1(worktools::reconnectMonday));
}

QCoro::Task<> NativeMondayBoardsStore::load(QString token, QString query, bool more, CancellationToken cancel)
{
    const QString key = requestKey(token, query);
    if (key != m_key) {
        reset();
        m_key = key;
    }
    std::optional<QString> sent;
    if (!nextPage(more, m_read.busy(), m_cursor, m_consumedCursors, sent))
        co_return;
    auto request = m_client.mondayBoards(query, sent, token);
    co_await m_read.run(
        std::move(request), std::move(cancel),
        [this, more, sent, query, key](NativeMondayBoards& page) {
            size_t kept = 0;
            emit rowsChanged(mergePage(m_boards, m_ids, std::move(page.boards), more, kept));
            if (sent)
                m_consumedCursors.insert(*sent);
            m_cursor = (kept > 0 || !query.isEmpty()) && usableCursor(page.cursor, m_consumedCursors) ? page.cursor
                                                                                                      : std::nullopt;
            m_loadedKey = key;
        },
        failureOrLostAccess(mondayFailureMessage, [this] { loseAccess(); }));
}

// ---- one board ----

NativeMondayBoardStore::NativeMondayBoardStore(MondayClient& client, QObject* parent)
    : RowsNotifier(parent), m_client(client)
{
}

QString NativeMondayBoardStore::requestKey(const QString& token, const QString& boardID, const QString& query,
                                           const QString& status)
{
    return token + u':' + boardID + u':' + query + u':' + status;
}

void NativeMondayBoardStore::reset()
{
    m_read.reset();
    m_board.reset();
    m_items.clear();
    m_ids.clear();
    m_statuses.clear();
    m_cursor.reset();
    m_key.clear();
    m_loadedKey.clear();
    m_consumedCursors.clear();
    m_accessRevoked = false;
    emit rowsChanged({cleared});
    emit changed();
}

void NativeMondayBoardStore::loseAccess()
{
    reset();
    m_accessRevoked = true;
    m_read.setError(QString::fromLatin1(worktools::reconnectMonday));
}

QCoro::Task<> NativeMondayBoardStore::load(QString boardID, QString token, QString query, QString status, bool more,
                                           CancellationToken cancel)
{
    const QString key = requestKey(token, boardID, query, status);
    if (key != m_key) {
        // Another search or filter on the same board keeps its header and labels for the picker.
        const bool sameAccount = m_key.startsWith(token + u':');
        auto keptBoard = m_board;
        auto keptStatuses = m_statuses;
        reset();
        if (sameAccount && keptBoard && keptBoard->id == boardID) {
            m_board = std::move(keptBoard);
            m_statuses = std::move(keptStatuses);
        }
        m_key = key;
    }
    std::optional<QString> sent;
    if (!nextPage(more, m_read.busy(), m_cursor, m_consumedCursors, sent))
        co_return;
    auto request = m_client.mondayBoard(boardID, query, status, sent, token);
    co_await m_read.run(
        std::move(request), std::move(cancel),
        [this, more, sent, key](NativeMondayPage& page) {
            m_board = std::move(page.board);
            m_statuses = page.statuses.value_or(std::vector<QString>{});
            size_t kept = 0;
            emit rowsChanged(mergePage(m_items, m_ids, std::move(page.items), more, kept));
            if (sent)
                m_consumedCursors.insert(*sent);
            // Unlike the boards list, a search does not keep paging alive past a page of known items.
            m_cursor = kept > 0 && usableCursor(page.cursor, m_consumedCursors) ? page.cursor : std::nullopt;
            m_loadedKey = key;
        },
        failureOrLostAccess(mondayFailureMessage, [this] { loseAccess(); }));
}

// ---- one item ----

MondayItemStore::MondayItemStore(MondayClient& client, QString boardID, QString itemID, QObject* parent)
    : WorkToolEntryStore(mondayFailureMessage, false, parent), m_client(client), m_boardID(std::move(boardID)),
      m_itemID(std::move(itemID))
{
}

const NativeMondayItem* MondayItemStore::item() const
{
    if (!m_entry)
        return nullptr;
    for (const auto& item : m_entry->items)
        if (item.id == m_itemID)
            return &item;
    return nullptr;
}

QCoro::Task<> MondayItemStore::load(QString token, CancellationToken cancel)
{
    auto request = m_client.mondayItem(m_boardID, m_itemID, token);
    co_await read(std::move(request), std::move(cancel));
}

} // namespace tessary

#include "TessaryCore/worktools/MondayStores.h"

#include "TessaryCore/worktools/GuardedLoad.h"
#include "TessaryCore/worktools/WorkToolRules.h"

namespace tessary {

namespace {

// Appends the entries whose id is not yet in `ids`; a repeated id keeps its first occurrence.
template <typename T>
size_t mergeNew(std::vector<T>& into, QSet<QString>& ids, std::vector<T>&& page)
{
    size_t kept = 0;
    for (T& entry : page) {
        if (ids.contains(entry.id))
            continue;
        ids.insert(entry.id);
        into.push_back(std::move(entry));
        ++kept;
    }
    return kept;
}

bool usableCursor(const std::optional<QString>& cursor, const QSet<QString>& consumed)
{
    return cursor && !cursor->isEmpty() && !consumed.contains(*cursor);
}

} // namespace

// ---- boards ----

MondayBoardsStore::MondayBoardsStore(MondayClient& client, QObject* parent) : ChangeNotifier(parent), m_client(client)
{
}

QString MondayBoardsStore::requestKey(const QString& token, const QString& query)
{
    return token + u':' + query;
}

void MondayBoardsStore::reset()
{
    m_generation.advance();
    m_boards.clear();
    m_ids.clear();
    m_cursor.reset();
    m_loading = false;
    m_error.reset();
    m_key.clear();
    m_loadedKey.clear();
    m_consumedCursors.clear();
    emit changed();
}

void MondayBoardsStore::loseAccess()
{
    reset();
    m_error = QString::fromLatin1(worktools::reconnectMonday);
    emit changed();
}

QCoro::Task<> MondayBoardsStore::load(QString token, QString query, bool more, CancellationToken cancel)
{
    const QString key = requestKey(token, query);
    if (key != m_key) {
        reset();
        m_key = key;
    }
    std::optional<QString> sent;
    if (more) {
        if (m_loading || !m_cursor || m_consumedCursors.contains(*m_cursor))
            co_return;
        sent = m_cursor;
    } else {
        m_consumedCursors.clear();
    }
    m_error.reset();
    // Named first: a closure or task made in the call itself is destroyed twice by the compiler.
    auto apply = [this, query, sent, key, more](std::optional<MondayBoards> page, const std::exception_ptr& failure) {
        if (!page) {
            if (tessary::accessRevoked(failure))
                loseAccess();
            else
                m_error = mondayFailureMessage(failure);
            return;
        }
        if (!more) {
            m_boards.clear();
            m_ids.clear();
        }
        const size_t kept = mergeNew(m_boards, m_ids, std::move(page->boards));
        if (sent)
            m_consumedCursors.insert(*sent);
        m_cursor = (kept > 0 || !query.isEmpty()) && usableCursor(page->cursor, m_consumedCursors) ? page->cursor
                                                                                                   : std::nullopt;
        m_loadedKey = key;
    };
    auto request = m_client.mondayBoards(query, sent, token);
    co_await guardedLoad(*this, m_generation, true, m_loading, std::move(cancel), std::move(request), std::move(apply));
}

// ---- one board ----

MondayBoardStore::MondayBoardStore(MondayClient& client, QObject* parent) : ChangeNotifier(parent), m_client(client) { }

QString MondayBoardStore::requestKey(const QString& token, const QString& boardID, const QString& query,
                                     const QString& status)
{
    return token + u':' + boardID + u':' + query + u':' + status;
}

void MondayBoardStore::reset()
{
    m_generation.advance();
    m_board.reset();
    m_items.clear();
    m_ids.clear();
    m_statuses.clear();
    m_cursor.reset();
    m_loading = false;
    m_error.reset();
    m_key.clear();
    m_loadedKey.clear();
    m_consumedCursors.clear();
    m_accessRevoked = false;
    emit changed();
}

void MondayBoardStore::loseAccess()
{
    reset();
    m_accessRevoked = true;
    m_error = QString::fromLatin1(worktools::reconnectMonday);
    emit changed();
}

QCoro::Task<> MondayBoardStore::load(QString boardID, QString token, QString query, QString status, bool more,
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
    if (more) {
        if (m_loading || !m_cursor || m_consumedCursors.contains(*m_cursor))
            co_return;
        sent = m_cursor;
    } else {
        m_consumedCursors.clear();
    }
    m_error.reset();
    // Named first: a closure or task made in the call itself is destroyed twice by the compiler.
    auto apply = [this, sent, key, more](std::optional<MondayPage> page, const std::exception_ptr& failure) {
        if (!page) {
            if (tessary::accessRevoked(failure))
                loseAccess();
            else
                m_error = mondayFailureMessage(failure);
            return;
        }
        m_board = std::move(page->board);
        m_statuses = page->statuses.value_or(std::vector<QString>{});
        if (!more) {
            m_items.clear();
            m_ids.clear();
        }
        const size_t kept = mergeNew(m_items, m_ids, std::move(page->items));
        if (sent)
            m_consumedCursors.insert(*sent);
        // Unlike the boards list, a search does not keep paging alive past a page of known items.
        m_cursor = kept > 0 && usableCursor(page->cursor, m_consumedCursors) ? page->cursor : std::nullopt;
        m_loadedKey = key;
    };
    auto request = m_client.mondayBoard(boardID, query, status, sent, token);
    co_await guardedLoad(*this, m_generation, true, m_loading, std::move(cancel), std::move(request), std::move(apply));
}

} // namespace tessary

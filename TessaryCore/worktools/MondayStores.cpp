/*
 * Pages Monday boards and one board's items into lists without repeated ids, and reads single
 * items. Both list stores take the same path: load builds a key from its arguments, clears
 * everything when the key changes, picks the cursor to send, then gives read_ the request with one
 * step for an answer and one for a failure. The key, the known ids and the used cursors belong
 * together, so reset empties them as one. The item store has no paging and leaves its failure
 * handling to its base class.
 */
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
    // The ids must go with the rows, or a refresh would skip each row it brings again as already
    // known.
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
    // With 20 rows held and a page of 10 of which 3 are known, kept is 7 and the change reads
    // inserted, from 20, count 7.
    kept = into.size() - before;
    if (!more)
        return {{RowChange::Kind::reset, 0, qsizetype(into.size())}};
    // A further page of known rows reports no change, while a first page reports a reset even when
    // it is empty.
    if (kept == 0)
        return {};
    return {{RowChange::Kind::inserted, qsizetype(before), qsizetype(kept)}};
}

constexpr RowChange cleared{RowChange::Kind::reset, 0, 0};

bool usableCursor(const std::optional<QString>& cursor, const QSet<QString>& consumed)
{
    // Refusing a used cursor keeps paging from going round in circles when an answer points back
    // to an earlier page.
    return cursor && !cursor->isEmpty() && !consumed.contains(*cursor);
}

// The cursor a page is asked with into `sent`: none for a first page, which forgets the cursors
// used, else the one held. False when no further page can be asked for now.
bool nextPage(bool more, bool busy, const std::optional<QString>& cursor, QSet<QString>& consumed,
              std::optional<QString>& sent)
{
    // A first page is let through even while another read runs; only further pages have to wait
    // for it.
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
    : RowsNotifier(parent), client_(client)
{
}

QString NativeMondayBoardsStore::requestKey(const QString& token, const QString& query)
{
    return token + u':' + query;
}

void NativeMondayBoardsStore::reset()
{
    read_.reset();
    boards_.clear();
    ids_.clear();
    cursor_.reset();
    key_.clear();
    loadedKey_.clear();
    consumedCursors_.clear();
    // Sent after the fields are emptied, so a directly connected slot reads the cleared state.
    // When load is the caller, key_ is still empty at this point.
    emit rowsChanged({cleared});
    emit changed();
}

void NativeMondayBoardsStore::loseAccess()
{
    reset();
    read_.setError(QString::fromLatin1(worktools::reconnectMonday));
}

QCoro::Task<> NativeMondayBoardsStore::load(QString token, QString query, bool more, CancellationToken cancel)
{
    const QString key = requestKey(token, query);
    // The same key keeps the old rows on show until the answer replaces them. A new key drops the
    // cursor as well, so a call with `more` then ends at nextPage without a request.
    if (key != key_) {
        reset();
        key_ = key;
    }
    std::optional<QString> sent;
    if (!nextPage(more, read_.busy(), cursor_, consumedCursors_, sent))
        co_return;
    auto request = client_.mondayBoards(query, sent, token);
    auto apply = [this, more, sent, query, key](NativeMondayBoards& page) {
        size_t kept = 0;
        emit rowsChanged(mergePage(boards_, ids_, std::move(page.boards), more, kept));
        // The sent cursor counts as used before the new one is judged, so an answer that returns
        // the cursor it was asked with ends the paging. Doing this in the apply step leaves the
        // cursor usable for another try after a failed page.
        if (sent)
            consumedCursors_.insert(*sent);
        // Without a search, a page that adds no board ends the paging. With one, the next cursor
        // is kept even then, as later pages may still hold matches.
        cursor_ =
            (kept > 0 || !query.isEmpty()) && usableCursor(page.cursor, consumedCursors_) ? page.cursor : std::nullopt;
        loadedKey_ = key;
    };
    auto lose = [this] { loseAccess(); };
    co_await read_.run(std::move(request), std::move(cancel), std::move(apply),
                       failureOrLostAccess(mondayFailureMessage, std::move(lose)));
}

// ---- one board ----

NativeMondayBoardStore::NativeMondayBoardStore(MondayClient& client, QObject* parent)
    : RowsNotifier(parent), client_(client)
{
}

QString NativeMondayBoardStore::requestKey(const QString& token, const QString& boardID, const QString& query,
                                           const QString& status)
{
    return token + u':' + boardID + u':' + query + u':' + status;
}

void NativeMondayBoardStore::reset()
{
    read_.reset();
    board_.reset();
    items_.clear();
    ids_.clear();
    statuses_.clear();
    cursor_.reset();
    key_.clear();
    loadedKey_.clear();
    consumedCursors_.clear();
    accessRevoked_ = false;
    emit rowsChanged({cleared});
    emit changed();
}

void NativeMondayBoardStore::loseAccess()
{
    reset();
    // Set after reset, which puts the flag back to false. As reset also empties key_, the next
    // load counts as a new key and its own reset takes the mark down again.
    accessRevoked_ = true;
    read_.setError(QString::fromLatin1(worktools::reconnectMonday));
}

QCoro::Task<> NativeMondayBoardStore::load(QString boardID, QString token, QString query, QString status, bool more,
                                           CancellationToken cancel)
{
    const QString key = requestKey(token, boardID, query, status);
    if (key != key_) {
        // Another search or filter on the same board keeps its header and labels for the picker.
        const bool sameAccount = key_.startsWith(token + u':');
        // Copied, like the account check above, before reset empties the originals. The colon in
        // that check keeps token "ab" from matching a key that starts with "abc:".
        auto keptBoard = board_;
        auto keptStatuses = statuses_;
        reset();
        if (sameAccount && keptBoard && keptBoard->id == boardID) {
            board_ = std::move(keptBoard);
            statuses_ = std::move(keptStatuses);
        }
        key_ = key;
    }
    std::optional<QString> sent;
    if (!nextPage(more, read_.busy(), cursor_, consumedCursors_, sent))
        co_return;
    auto request = client_.mondayBoard(boardID, query, status, sent, token);
    auto apply = [this, more, sent, key](NativeMondayPage& page) {
        // Header and labels come from every answer, further pages included; an answer without
        // statuses empties the labels.
        board_ = std::move(page.board);
        statuses_ = page.statuses.value_or(std::vector<QString>{});
        size_t kept = 0;
        emit rowsChanged(mergePage(items_, ids_, std::move(page.items), more, kept));
        if (sent)
            consumedCursors_.insert(*sent);
        // Unlike the boards list, a search does not keep paging alive past a page of known items.
        cursor_ = kept > 0 && usableCursor(page.cursor, consumedCursors_) ? page.cursor : std::nullopt;
        // Written only with an answer, so after a change of key it stays empty until the first
        // page has arrived.
        loadedKey_ = key;
    };
    auto lose = [this] { loseAccess(); };
    co_await read_.run(std::move(request), std::move(cancel), std::move(apply),
                       failureOrLostAccess(mondayFailureMessage, std::move(lose)));
}

// ---- one item ----

MondayItemStore::MondayItemStore(MondayClient& client, QString boardID, QString itemID, QObject* parent)
    : WorkToolEntryStore(mondayFailureMessage, false, parent), client_(client), boardID_(std::move(boardID)),
      itemID_(std::move(itemID))
{
}

// The pointer leads into entry_, so it must not be kept across a new answer, a reset or lost
// access. It is null before the first answer and when the answer lacks the item.
const NativeMondayItem* MondayItemStore::item() const
{
    if (!entry_)
        return nullptr;
    for (const auto& item : entry_->items)
        if (item.id == itemID_)
            return &item;
    return nullptr;
}

// The page held stays on show during a new read, and since the constructor passes false for the
// 403 rule, a 403 changes only the message. Nothing here compares tokens: a change of account
// needs a reset by the caller first.
QCoro::Task<> MondayItemStore::load(QString token, CancellationToken cancel)
{
    auto request = client_.mondayItem(boardID_, itemID_, token);
    co_await read(std::move(request), std::move(cancel));
}

} // namespace tessary

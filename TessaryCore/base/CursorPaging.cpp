/*
 * Decides which page of a list may load next. A caller asks start() for a cursor, loads with it,
 * then reports the outcome to applied(), which sets the cursor for the following start().
 */
#include "TessaryCore/base/CursorPaging.h"

namespace tessary {

std::optional<QString> nextPageToken(const std::optional<QString>& offered, qsizetype before, qsizetype after,
                                     const QSet<QString>& consumed)
{
    if (after > before && after < maxPagedItems && offered && !offered->isEmpty() && !consumed.contains(*offered))
        return offered;
    return std::nullopt;
}

std::optional<std::optional<QString>> CursorPaging::start(bool more, bool loading)
{
    if (!more) {
        // A first page starts even while a load runs; that load's answer is the caller's to drop.
        consumed_.clear();
        return std::optional<QString>();
    }
    if (loading || !next_ || consumed_.contains(*next_))
        return std::nullopt;
    return next_;
}

void CursorPaging::applied(const std::optional<QString>& sent, const std::optional<QString>& offered, qsizetype before,
                           qsizetype after)
{
    // Recorded before choosing the next cursor, so a page that offers back the token it was
    // fetched with ends the paging.
    if (sent)
        consumed_.insert(*sent);
    // Growth from 20 to 40 items can continue; 20 to 20 leaves no cursor.
    next_ = nextPageToken(offered, before, after, consumed_);
}

} // namespace tessary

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
        m_consumed.clear();
        return std::optional<QString>();
    }
    if (loading || !m_next || m_consumed.contains(*m_next))
        return std::nullopt;
    return m_next;
}

void CursorPaging::applied(const std::optional<QString>& sent, const std::optional<QString>& offered, qsizetype before,
                           qsizetype after)
{
    if (sent)
        m_consumed.insert(*sent);
    m_next = nextPageToken(offered, before, after, m_consumed);
}

} // namespace tessary

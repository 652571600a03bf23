#include "TessaryCore/conversation/store/ConversationItemOrder.h"

#include "TessaryCore/conversation/ConversationTimeline.h"

namespace tessary {

void ConversationItemOrder::setIndex(const QString& id, const QString& turn, qint64 index)
{
    if (const auto known = m_indices.constFind(id); known != m_indices.constEnd() && known->turn != turn) {
        auto items = m_turnItems.find(known->turn);
        items->remove(id);
        if (items->isEmpty())
            m_turnItems.erase(items);
    }
    m_indices.insert(id, ConversationItemIndex{turn, index});
    m_turnItems[turn].insert(id);
}

void ConversationItemOrder::clearIndices()
{
    m_indices.clear();
    m_turnItems.clear();
}

std::vector<RowChange> ConversationItemOrder::place(const QString& id)
{
    if (contains(id))
        return {};
    auto at = qsizetype(m_ids.size());
    if (const auto own = m_indices.constFind(id); own != m_indices.constEnd()) {
        for (const QString& other : m_turnItems.value(own->turn)) {
            const auto position = this->position(other);
            if (position && *position < at && m_indices.value(other).index > own->index)
                at = *position;
        }
    }
    m_ids.insert(m_ids.begin() + at, id);
    // Items after it move down one; each keeps the position of its first occurrence.
    for (auto row = qsizetype(m_ids.size()) - 1; row > at; --row) {
        qsizetype& position = m_positions[m_ids[std::size_t(row)]];
        if (position + m_base == row - 1)
            position = row - m_base;
    }
    m_positions.insert(id, at - m_base);
    return {RowChange{RowChange::Kind::inserted, at, 1}};
}

std::vector<RowChange> ConversationItemOrder::mergePage(const std::vector<QString>& pageOrder, bool older)
{
    const auto count = qsizetype(m_ids.size());
    qsizetype start = count; // the first item the page holds
    for (const QString& id : pageOrder) {
        if (const auto position = this->position(id))
            start = std::min(start, *position);
    }
    if (start == count) {
        if (older) {
            // In front: the kept ids move down without being touched; only the page's are stored.
            const auto added = qsizetype(pageOrder.size());
            if (added == 0)
                return {};
            m_ids.insert(m_ids.begin(), pageOrder.cbegin(), pageOrder.cend());
            m_base += added;
            for (auto row = added - 1; row >= 0; --row)
                m_positions.insert(m_ids[std::size_t(row)], row - m_base); // the first occurrence is inserted last
            return {RowChange{RowChange::Kind::inserted, 0, added}};
        }
        std::vector<QString> tail = pageOrder;
        return replaceFrom(count, std::move(tail));
    }

    // With ids that occur once, the items before the first one the page holds are all put back,
    // in a run directly before that item: only the items from it on need the merge.
    if (m_positions.size() != count)
        start = 0;
    const std::span<const QString> tail = std::span(m_ids).subspan(std::size_t(start));
    QSet<QString> present(pageOrder.cbegin(), pageOrder.cend());
    std::vector<bool> putBack(tail.size());
    for (auto i = qsizetype(tail.size()) - 1; i >= 0; --i) {
        putBack[std::size_t(i)] = !present.contains(tail[std::size_t(i)]);
        present.insert(tail[std::size_t(i)]);
    }
    const std::vector<QStringView> base(pageOrder.cbegin(), pageOrder.cend());
    const std::vector<QStringView> old(tail.begin(), tail.end());
    std::vector<QString> merged;
    qsizetype anchor = -1; // where the item at `start` went
    for (const qsizetype index : ConversationTimeline::successorOrder(base, old, putBack)) {
        const auto& id = index < qsizetype(pageOrder.size()) ? pageOrder[std::size_t(index)]
                                                             : tail[std::size_t(index - qsizetype(pageOrder.size()))];
        if (anchor < 0 && start > 0 && id == m_ids[std::size_t(start)])
            anchor = qsizetype(merged.size());
        merged.push_back(id);
    }
    if (anchor <= 0)
        return replaceFrom(start, std::move(merged));
    // Something now comes before that item: the run moves with it.
    std::vector<QString> ids(merged.cbegin(), merged.cbegin() + anchor);
    ids.insert(ids.end(), m_ids.cbegin(), m_ids.cbegin() + start);
    ids.insert(ids.end(), merged.cbegin() + anchor, merged.cend());
    return assign(std::move(ids));
}

std::vector<RowChange> ConversationItemOrder::assign(std::vector<QString> ids)
{
    return replaceFrom(0, std::move(ids));
}

std::vector<RowChange> ConversationItemOrder::replaceFrom(qsizetype start, std::vector<QString> ids)
{
    auto changes = rowChanges(
        std::span<const QString>(m_ids).subspan(std::size_t(start)), std::span<const QString>(ids),
        [](const QString& a, const QString& b) { return a == b; }, start);
    if (changes.empty())
        return changes;
    if (start == 0) {
        m_ids = std::move(ids);
        rebuildPositions();
        return changes;
    }
    // No id from `start` on occurs before it: they are new, or every id occurs once.
    for (auto row = qsizetype(m_ids.size()) - 1; row >= start; --row)
        m_positions.remove(m_ids[std::size_t(row)]);
    m_ids.erase(m_ids.begin() + start, m_ids.end());
    for (QString& id : ids) {
        if (!m_positions.contains(id))
            m_positions.insert(id, qsizetype(m_ids.size()) - m_base);
        m_ids.push_back(std::move(id));
    }
    return changes;
}

void ConversationItemOrder::rebuildPositions()
{
    m_base = 0;
    m_positions.clear();
    m_positions.reserve(qsizetype(m_ids.size()));
    for (auto row = qsizetype(m_ids.size()) - 1; row >= 0; --row)
        m_positions.insert(m_ids[std::size_t(row)], row); // the first occurrence is inserted last
}

} // namespace tessary

#include "TessaryCore/conversation/store/ConversationItemOrder.h"

#include "TessaryCore/conversation/ConversationTimeline.h"

namespace tessary {

void ConversationItemOrder::setIndex(const QString& id, const QString& turn, qint64 index)
{
    if (const auto known = indices_.constFind(id); known != indices_.constEnd() && known->turn != turn) {
        auto items = turnItems_.find(known->turn);
        items->remove(id);
        if (items->isEmpty())
            turnItems_.erase(items);
    }
    indices_.insert(id, ConversationItemIndex{turn, index});
    turnItems_[turn].insert(id);
}

void ConversationItemOrder::clearIndices()
{
    indices_.clear();
    turnItems_.clear();
}

std::vector<RowChange> ConversationItemOrder::place(const QString& id)
{
    if (contains(id))
        return {};
    auto at = qsizetype(ids_.size());
    if (const auto own = indices_.constFind(id); own != indices_.constEnd()) {
        for (const QString& other : turnItems_.value(own->turn)) {
            const auto position = this->position(other);
            if (position && *position < at && indices_.value(other).index > own->index)
                at = *position;
        }
    }
    ids_.insert(ids_.begin() + at, id);
    // Items after it move down one; each keeps the position of its first occurrence.
    for (auto row = qsizetype(ids_.size()) - 1; row > at; --row) {
        qsizetype& position = positions_[ids_[std::size_t(row)]];
        if (position + base_ == row - 1)
            position = row - base_;
    }
    positions_.insert(id, at - base_);
    return {RowChange{RowChange::Kind::inserted, at, 1}};
}

std::vector<RowChange> ConversationItemOrder::mergePage(const std::vector<QString>& pageOrder, bool older)
{
    const auto count = qsizetype(ids_.size());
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
            ids_.insert(ids_.begin(), pageOrder.cbegin(), pageOrder.cend());
            base_ += added;
            for (auto row = added - 1; row >= 0; --row)
                positions_.insert(ids_[std::size_t(row)], row - base_); // the first occurrence is inserted last
            return {RowChange{RowChange::Kind::inserted, 0, added}};
        }
        std::vector<QString> tail = pageOrder;
        return replaceFrom(count, std::move(tail));
    }

    // With ids that occur once, the items before the first one the page holds are all put back,
    // in a run directly before that item: only the items from it on need the merge.
    if (positions_.size() != count)
        start = 0;
    const std::span<const QString> tail = std::span(ids_).subspan(std::size_t(start));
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
        if (anchor < 0 && start > 0 && id == ids_[std::size_t(start)])
            anchor = qsizetype(merged.size());
        merged.push_back(id);
    }
    if (anchor <= 0)
        return replaceFrom(start, std::move(merged));
    // Something now comes before that item: the run moves with it.
    std::vector<QString> ids(merged.cbegin(), merged.cbegin() + anchor);
    ids.insert(ids.end(), ids_.cbegin(), ids_.cbegin() + start);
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
        std::span<const QString>(ids_).subspan(std::size_t(start)), std::span<const QString>(ids),
        [](const QString& a, const QString& b) { return a == b; }, start);
    if (changes.empty())
        return changes;
    if (start == 0) {
        ids_ = std::move(ids);
        rebuildPositions();
        return changes;
    }
    // No id from `start` on occurs before it: they are new, or every id occurs once.
    for (auto row = qsizetype(ids_.size()) - 1; row >= start; --row)
        positions_.remove(ids_[std::size_t(row)]);
    ids_.erase(ids_.begin() + start, ids_.end());
    for (QString& id : ids) {
        if (!positions_.contains(id))
            positions_.insert(id, qsizetype(ids_.size()) - base_);
        ids_.push_back(std::move(id));
    }
    return changes;
}

void ConversationItemOrder::rebuildPositions()
{
    base_ = 0;
    positions_.clear();
    positions_.reserve(qsizetype(ids_.size()));
    for (auto row = qsizetype(ids_.size()) - 1; row >= 0; --row)
        positions_.insert(ids_[std::size_t(row)], row); // the first occurrence is inserted last
}

} // namespace tessary

/*
 * Replays a store's row changes as Qt model signals and keeps the count of followed rows in step.
 * Changes are applied in the order given, so each one's position counts in the rows as the changes
 * before it left them.
 */
#include "TessaryCore/base/ListRows.h"

#include <algorithm>

namespace tessary {

void ListRows::applyRowChanges(std::span<const RowChange> changes, int offset)
{
    using Kind = RowChange::Kind;
    // A redrawn row after the change, when there is one.
    const auto redrawAfter = [this, offset](int row) {
        // Nothing follows when the change ended at the last row.
        if (readsPrevious_ && row < count_)
            announceChanged(offset + row, offset + row);
    };
    for (const RowChange& change : changes) {
        const int first = int(change.first);
        const int count = int(change.count);
        switch (change.kind) {
        case Kind::inserted:
            if (count <= 0)
                break;
            beginInsertRows({}, offset + first, offset + first + count - 1);
            // The count and the per-row data move between begin and end, where Qt expects the
            // model to change.
            count_ += count;
            followRowChange(change);
            endInsertRows();
            redrawAfter(first + count);
            break;
        case Kind::removed:
            if (count <= 0)
                break;
            beginRemoveRows({}, offset + first, offset + first + count - 1);
            count_ -= count;
            followRowChange(change);
            endRemoveRows();
            redrawAfter(first);
            break;
        case Kind::changed: {
            if (count <= 0)
                break;
            // With first 2 and count 3 this is row 4, or row 5 when rows read the one before, held
            // to the last row.
            const int last = std::min(first + count - (readsPrevious_ ? 0 : 1), count_ - 1);
            if (first <= last)
                announceChanged(offset + first, offset + last);
            break;
        }
        case Kind::reset:
            beginResetModel();
            // Here the count is the whole new length, and zero is valid.
            count_ = count;
            followRowChange(change);
            endResetModel();
            break;
        }
    }
}

void ListRows::announceChanged(int first, int last)
{
    emit dataChanged(index(first), index(last));
}

} // namespace tessary

#pragma once

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tessary {

// Rows of a store's list that an edit touched. A list model applies the changes of one edit one
// after another (ListRows does); each numbers rows as they stand once those before it are
// applied, and the rows it adds or changes read as the list now is.
struct RowChange {
    enum class Kind { inserted, changed, removed, reset };
    Kind kind = Kind::reset;
    qsizetype first = 0;
    qsizetype count = 0;

    bool operator==(const RowChange&) const = default;
};

// How the rows from `offset` on went from `before` to `after`: one run of inserted or removed
// rows between a common head and tail (rows matched by `sameRow`), then the matched rows whose
// content differs (by `same`). Anything else replaces them all: a reset, or below an untouched
// `offset` their removal and insertion. Nothing when the rows are equal. `before` may keep less
// of a row than `after` has, as long as `sameRow` and `same` can compare the two.
template <typename T, typename U, typename SameRow, typename Same = std::equal_to<>>
std::vector<RowChange> rowChanges(std::span<const T> before, std::span<const U> after, SameRow sameRow,
                                  qsizetype offset = 0, Same same = {})
{
    using Kind = RowChange::Kind;
    const auto oldCount = static_cast<qsizetype>(before.size());
    const auto newCount = static_cast<qsizetype>(after.size());
    const qsizetype common = std::min(oldCount, newCount);
    qsizetype head = 0;
    while (head < common && sameRow(before[std::size_t(head)], after[std::size_t(head)]))
        ++head;
    qsizetype tail = 0;
    while (tail < common - head
           && sameRow(before[std::size_t(oldCount - 1 - tail)], after[std::size_t(newCount - 1 - tail)]))
        ++tail;

    std::vector<RowChange> changes;
    if (head + tail < common) {
        if (offset == 0)
            return {RowChange{Kind::reset, 0, newCount}};
        if (oldCount > 0)
            changes.push_back({Kind::removed, offset, oldCount});
        if (newCount > 0)
            changes.push_back({Kind::inserted, offset, newCount});
        return changes;
    }
    if (newCount > oldCount)
        changes.push_back({Kind::inserted, offset + head, newCount - oldCount});
    else if (oldCount > newCount)
        changes.push_back({Kind::removed, offset + head, oldCount - newCount});

    const auto changed = [&](qsizetype row) {
        if (!changes.empty() && changes.back().kind == Kind::changed
            && changes.back().first + changes.back().count == offset + row)
            ++changes.back().count;
        else
            changes.push_back({Kind::changed, offset + row, 1});
    };
    for (qsizetype row = 0; row < head; ++row) {
        if (!same(before[std::size_t(row)], after[std::size_t(row)]))
            changed(row);
    }
    for (qsizetype row = newCount - tail; row < newCount; ++row) {
        if (!same(before[std::size_t(row - newCount + oldCount)], after[std::size_t(row)]))
            changed(row);
    }
    return changes;
}

// What a list shown as `shown` rows that now holds `now` announces: the rows it gained at its end
// when it was appended to from row `appendedFrom` (nothing when it gained none), else a reset
// (nothing while it stays empty). `shown` becomes `now`.
inline std::vector<RowChange> followShownRows(qsizetype& shown, qsizetype now, std::optional<qsizetype> appendedFrom)
{
    std::vector<RowChange> changes;
    if (appendedFrom && *appendedFrom == shown) {
        if (now > shown)
            changes.push_back({RowChange::Kind::inserted, shown, now - shown});
    } else if (shown != 0 || now != 0) {
        changes.push_back({RowChange::Kind::reset, 0, now});
    }
    shown = now;
    return changes;
}

} // namespace tessary

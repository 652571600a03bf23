#pragma once

#include "TessaryCore/base/RowChange.h"

#include <algorithm>
#include <vector>

namespace tessary::test {

// What a list model does with a reported row change: it applies it to its copy of the rows,
// reading new and changed rows from the list as it now is.
template <typename T>
void applyRowChange(std::vector<T>& mirror, const RowChange& change, const std::vector<T>& now)
{
    using Kind = RowChange::Kind;
    const auto first = mirror.begin() + change.first;
    switch (change.kind) {
    case Kind::inserted:
        mirror.insert(first, now.begin() + change.first, now.begin() + change.first + change.count);
        break;
    case Kind::removed: mirror.erase(first, first + change.count); break;
    case Kind::changed: std::copy(now.begin() + change.first, now.begin() + change.first + change.count, first); break;
    case Kind::reset: mirror = now; break;
    }
}

template <typename T>
std::vector<T> applyRowChanges(std::vector<T> mirror, const std::vector<RowChange>& changes, const std::vector<T>& now)
{
    for (const auto& change : changes)
        applyRowChange(mirror, change, now);
    return mirror;
}

} // namespace tessary::test

#pragma once

#include <QtGlobal>

#include <cstddef>
#include <optional>

namespace tessary {

// What a list model last showed of a screen's rows: enough to tell a listing grown by a page
// (only the new rows are announced) from a new listing (a reset).
class ShownRows {
public:
    // Records `rows` (none: nothing shown) as shown now. When it continues the listing shown before
    // (the same rows, not replaced since: same generation, and not shorter), answers how many rows
    // were shown before; none for a new listing.
    std::optional<std::size_t> continues(const void* rows, qint64 generation, std::size_t size)
    {
        const bool same = rows && rows == rows_ && generation == generation_ && size >= size_;
        const std::size_t before = size_;
        rows_ = rows;
        generation_ = generation;
        size_ = rows ? size : 0;
        return same ? std::optional<std::size_t>(before) : std::nullopt;
    }

private:
    const void* rows_ = nullptr;
    qint64 generation_ = -1;
    std::size_t size_ = 0;
};

} // namespace tessary

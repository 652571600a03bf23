#pragma once

#include <optional>

namespace tessary {

// A contact's birthday or other calendar date; the year may be left open.
struct NativeContactBirthday {
    int month = 1;
    int day = 1;
    std::optional<int> year{};

    bool operator==(const NativeContactBirthday&) const = default;
};

} // namespace tessary

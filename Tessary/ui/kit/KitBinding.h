#pragma once

#include <functional>

namespace tessary {

// A two-way connection to a value the owner keeps: read it, write it back whole.
template <class T>
struct KitBinding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};

} // namespace tessary

#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <memory>
#include <optional>
#include <utility>

namespace tessary {

// An optional value kept on the heap: a large field that is usually absent costs a
// record one pointer instead of its full size. Copies are deep and equality compares
// values, like std::optional (with which it also compares); the field codec reads and
// writes it like std::optional.
template <typename T>
class HeapOptional {
public:
    HeapOptional() = default;
    HeapOptional(std::nullopt_t) { }
    HeapOptional(T value) : value_(std::make_unique<T>(std::move(value))) { }
    HeapOptional(const std::optional<T>& value)
    {
        if (value)
            value_ = std::make_unique<T>(*value);
    }

    HeapOptional(const HeapOptional& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) { }
    HeapOptional(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(const HeapOptional& other)
    {
        if (this != &other)
            value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    HeapOptional& operator=(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(std::nullopt_t)
    {
        value_.reset();
        return *this;
    }
    HeapOptional& operator=(T value)
    {
        value_ = std::make_unique<T>(std::move(value));
        return *this;
    }
    HeapOptional& operator=(const std::optional<T>& value) { return *this = HeapOptional(value); }

    bool has_value() const { return bool(value_); }
    explicit operator bool() const { return bool(value_); }
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    const T* operator->() const { return value_.get(); }
    T* operator->() { return value_.get(); }
    void reset() { value_.reset(); }

    std::optional<T> toOptional() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }

    friend bool operator==(const HeapOptional& a, const HeapOptional& b)
    {
        if (!a.value_ || !b.value_)
            return !a.value_ && !b.value_;
        return *a.value_ == *b.value_;
    }
    friend bool operator==(const HeapOptional& a, const std::optional<T>& b)
    {
        if (!a.value_ || !b)
            return !a.value_ && !b;
        return *a.value_ == *b;
    }

private:
    std::unique_ptr<T> value_;
};

namespace json {

// Coded like std::optional: missing or null is absent, an absent value is left out.
template <typename T>
struct IsOptional<HeapOptional<T>> : std::true_type {
    using Inner = T;
};

} // namespace json

} // namespace tessary

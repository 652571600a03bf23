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
    HeapOptional(T value) : m_value(std::make_unique<T>(std::move(value))) { }
    HeapOptional(const std::optional<T>& value)
    {
        if (value)
            m_value = std::make_unique<T>(*value);
    }

    HeapOptional(const HeapOptional& other) : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr) { }
    HeapOptional(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(const HeapOptional& other)
    {
        if (this != &other)
            m_value = other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
        return *this;
    }
    HeapOptional& operator=(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(std::nullopt_t)
    {
        m_value.reset();
        return *this;
    }
    HeapOptional& operator=(T value)
    {
        m_value = std::make_unique<T>(std::move(value));
        return *this;
    }
    HeapOptional& operator=(const std::optional<T>& value) { return *this = HeapOptional(value); }

    bool has_value() const { return bool(m_value); }
    explicit operator bool() const { return bool(m_value); }
    const T& operator*() const { return *m_value; }
    T& operator*() { return *m_value; }
    const T* operator->() const { return m_value.get(); }
    T* operator->() { return m_value.get(); }
    void reset() { m_value.reset(); }

    std::optional<T> toOptional() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }

    friend bool operator==(const HeapOptional& a, const HeapOptional& b)
    {
        if (!a.m_value || !b.m_value)
            return !a.m_value && !b.m_value;
        return *a.m_value == *b.m_value;
    }
    friend bool operator==(const HeapOptional& a, const std::optional<T>& b)
    {
        if (!a.m_value || !b)
            return !a.m_value && !b;
        return *a.m_value == *b;
    }

private:
    std::unique_ptr<T> m_value;
};

namespace json {

// Coded like std::optional: missing or null is absent, an absent value is left out.
template <typename T>
struct IsOptional<HeapOptional<T>> : std::true_type {
    using Inner = T;
};

} // namespace json

} // namespace tessary

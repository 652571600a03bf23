#pragma once

#include <QObject>
#include <QPointer>

#include <initializer_list>
#include <utility>
#include <vector>

namespace tessary {

// A stale-result counter. Work captures the value before it suspends and compares it after:
// once the counter moved on, the work's result belongs to an older state and is dropped.
class Generation {
public:
    constexpr Generation() = default;
    constexpr explicit Generation(qint64 value) : m_value(value) { }

    constexpr qint64 value() const noexcept { return m_value; }
    // Raises the counter by one and returns the new value.
    constexpr qint64 advance() noexcept { return ++m_value; }
    constexpr bool isCurrent(qint64 captured) const noexcept { return m_value == captured; }

    constexpr operator qint64() const noexcept { return m_value; }

private:
    qint64 m_value = 0;
};

// Captures an owner and one or more counters when a piece of work begins. The work is current
// while the owner still exists and no captured counter moved. The owner is checked first, so a
// guard never reads counters of a destroyed object.
class GenerationGuard {
public:
    GenerationGuard(const QObject* owner, std::initializer_list<const Generation*> counters) : m_owner(owner)
    {
        m_captured.reserve(counters.size());
        for (const Generation* counter : counters) {
            m_captured.emplace_back(counter, counter->value());
        }
    }

    bool ownerAlive() const { return !m_owner.isNull(); }

    bool isCurrent() const
    {
        if (m_owner.isNull()) {
            return false;
        }
        for (const auto& [counter, value] : m_captured) {
            if (!counter->isCurrent(value)) {
                return false;
            }
        }
        return true;
    }

    explicit operator bool() const { return isCurrent(); }

    // The value captured for `counter`, or -1 when it was not captured.
    qint64 captured(const Generation& counter) const
    {
        for (const auto& [c, value] : m_captured) {
            if (c == &counter) {
                return value;
            }
        }
        return -1;
    }

private:
    QPointer<const QObject> m_owner;
    std::vector<std::pair<const Generation*, qint64>> m_captured;
};

} // namespace tessary

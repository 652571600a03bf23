#pragma once

#include "TessaryCore/base/CancellationToken.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace tessary {

// A stale-result counter. Work captures the value before it suspends and compares it after:
// once the counter moved on, the work's result belongs to an older state and is dropped.
class Generation {
public:
    constexpr Generation() = default;
    constexpr explicit Generation(qint64 value) : value_(value) { }

    constexpr qint64 value() const noexcept { return value_; }
    // Raises the counter by one and returns the new value.
    constexpr qint64 advance() noexcept { return ++value_; }
    constexpr bool isCurrent(qint64 captured) const noexcept { return value_ == captured; }

    constexpr operator qint64() const noexcept { return value_; }

private:
    qint64 value_ = 0;
};

// Captures an owner and one or more counters when a piece of work begins, and optionally the
// account it began for and a token that cancels it. The work is current while the owner still
// exists, no captured counter moved, the account reads the same and the token has not fired. The
// owner is checked first, so a guard never reads counters or the account of a destroyed object.
class GenerationGuard {
public:
    GenerationGuard(const QObject* owner, std::initializer_list<const Generation*> counters) : owner_(owner)
    {
        captured_.reserve(counters.size());
        for (const Generation* counter : counters) {
            captured_.emplace_back(counter, counter->value());
        }
    }

    // The work belongs to the account `current` reads now (a session token, a user id); it is stale
    // once `current` reads another. `current` is read only while the owner lives.
    template <typename Current>
    GenerationGuard& account(Current current) &
    {
        auto captured = current();
        sameAccount_ = [current = std::move(current), captured = std::move(captured)]() mutable {
            return current() == captured;
        };
        return *this;
    }
    template <typename Current>
    GenerationGuard&& account(Current current) &&
    {
        return std::move(account(std::move(current)));
    }
    // The work is stale once `cancel` fires.
    GenerationGuard& cancelledBy(CancellationToken cancel) &
    {
        cancel_ = std::move(cancel);
        return *this;
    }
    GenerationGuard&& cancelledBy(CancellationToken cancel) && { return std::move(cancelledBy(std::move(cancel))); }

    bool ownerAlive() const { return !owner_.isNull(); }

    bool isCurrent() const
    {
        if (owner_.isNull()) {
            return false;
        }
        for (const auto& [counter, value] : captured_) {
            if (!counter->isCurrent(value)) {
                return false;
            }
        }
        if (cancel_ && cancel_->isCancelled())
            return false;
        return !sameAccount_ || sameAccount_();
    }

    explicit operator bool() const { return isCurrent(); }

    // The owner lives and its `counter` is still where the work found it: what the work set up under
    // that counter (a loading flag) is still its own to clear, even when its answer is stale. The
    // counter is named as a member, `guard.owns(&Store::request_)`, and read only once the owner is
    // known to live: naming `request_` of a gone owner would itself be undefined.
    template <typename Owner>
    bool owns(Generation Owner::*counter) const
    {
        const QObject* owner = owner_.data();
        if (!owner)
            return false;
        Q_ASSERT(dynamic_cast<const Owner*>(owner));
        const Generation& held = static_cast<const Owner*>(owner)->*counter;
        return held.isCurrent(captured(held));
    }
    // The owner lives and none of the captured counters moved.
    bool owns() const
    {
        if (!ownerAlive())
            return false;
        for (const auto& [counter, value] : captured_) {
            if (!counter->isCurrent(value))
                return false;
        }
        return true;
    }

    // The value captured for `counter`, or -1 when it was not captured.
    qint64 captured(const Generation& counter) const
    {
        for (const auto& [c, value] : captured_) {
            if (c == &counter) {
                return value;
            }
        }
        return -1;
    }

private:
    QPointer<const QObject> owner_;
    std::vector<std::pair<const Generation*, qint64>> captured_;
    std::optional<CancellationToken> cancel_;
    std::function<bool()> sameAccount_;
};

} // namespace tessary

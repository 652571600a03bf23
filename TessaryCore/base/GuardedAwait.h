#pragma once

#include "TessaryCore/base/CancellationError.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace tessary {

namespace detail {

inline bool isCancellation(const std::exception_ptr& failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// What every answer holds, whatever its value: whether it is still wanted, its failure, its guard.
class GuardedAnswerBase {
public:
    // Still wanted: the owner lives, no counter moved, the account is the same, nothing cancelled.
    explicit operator bool() const { return current_; }
    bool stale() const { return !current_; }
    // A current answer that is the call's failure.
    bool failed() const { return current_ && failure_; }
    // The failure of a current answer; none for a value or a stale answer.
    std::exception_ptr failure() const { return current_ ? failure_ : nullptr; }
    // For the cleanup a stale answer still owes: the owner lives and its `counter` is still the work's
    // own (`answer.owns(&Store::request_)`).
    template <typename Owner>
    bool owns(Generation Owner::*counter) const
    {
        return guard_.owns(counter);
    }
    // The same for every counter of the guard, without naming a member of an owner that may be gone.
    bool owns() const { return guard_.owns(); }
    bool ownerAlive() const { return guard_.ownerAlive(); }

protected:
    GuardedAnswerBase(GenerationGuard guard, std::exception_ptr failure)
        : guard_(std::move(guard)), failure_(std::move(failure)),
          // A call that stopped because it was cancelled did nothing: its answer is dropped too.
          current_(guard_.isCurrent() && !isCancellation(failure_))
    {
    }
    // A stale answer ends the work as a cancelled one does; a failed one rethrows its failure.
    void check() const
    {
        if (!current_)
            throw CancellationError();
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    GenerationGuard guard_;
    std::exception_ptr failure_;
    bool current_;
};

} // namespace detail

// A failure's own words, for a log line: what a standard exception says, else a word for an
// unknown one; empty for none.
inline QString failureText(const std::exception_ptr& failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// The outcome of one guarded client call. Only a current answer can be read: a stale one says so
// and holds nothing, and reading its value throws CancellationError, so work that forgets to ask
// ends there instead of applying an old answer.
template <typename T>
class GuardedAnswer : public detail::GuardedAnswerBase {
public:
    GuardedAnswer(GenerationGuard guard, std::optional<T> value, std::exception_ptr failure)
        : GuardedAnswerBase(std::move(guard), std::move(failure)), value_(std::move(value))
    {
    }

    T& value()
    {
        check();
        return *value_;
    }
    T& operator*() { return value(); }
    T* operator->() { return &value(); }

private:
    std::optional<T> value_;
};

template <>
class GuardedAnswer<void> : public detail::GuardedAnswerBase {
public:
    GuardedAnswer(GenerationGuard guard, std::exception_ptr failure)
        : GuardedAnswerBase(std::move(guard), std::move(failure))
    {
    }

    // Throws as value() does for a stale or failed answer.
    void value() const { check(); }
};

// Awaits `call` under `guard` and hands back its value or its failure, which can be read only while
// the guard still holds once the call is done:
//
//     auto guard = GenerationGuard(this, {&generation_}).account(tokens_).cancelledBy(cancel);
//     auto request = client_.items(query, token);
//     auto items = co_await guardedAwait(std::move(guard), std::move(request));
//     if (items.owns())
//         loading_ = false;
//     if (!items)
//         co_return;
//
// Name the guard and the call's task first: GCC cannot keep a temporary of either (a braced list,
// a task) alive across the co_await of the expression that made it.
template <typename T>
QCoro::Task<GuardedAnswer<T>> guardedAwait(GenerationGuard guard, QCoro::Task<T> call)
{
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await std::move(call);
        } catch (...) {
            failure = std::current_exception();
        }
        co_return GuardedAnswer<void>(std::move(guard), failure);
    } else {
        std::optional<T> value;
        try {
            value.emplace(co_await std::move(call));
        } catch (...) {
            failure = std::current_exception();
        }
        co_return GuardedAnswer<T>(std::move(guard), std::move(value), failure);
    }
}

// The same for work that is wanted while `owner` lives and until `cancel` fires (an action of a
// screen or a store that no newer work replaces).
template <typename T>
QCoro::Task<GuardedAnswer<T>> guardedAwait(const QObject* owner, QCoro::Task<T> call, CancellationToken cancel = {})
{
    auto guard = GenerationGuard(owner, {}).cancelledBy(std::move(cancel));
    co_return co_await guardedAwait(std::move(guard), std::move(call));
}

} // namespace tessary

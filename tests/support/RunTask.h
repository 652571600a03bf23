#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <utility>

namespace tessary::test {

namespace detail {
// QCoro's waitFor never leaves its event loop when the task throws, so the
// exception is caught inside a wrapper and rethrown once the loop has ended.
template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T>& value, std::exception_ptr& error)
{
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
}

inline QCoro::Task<void> capture(QCoro::Task<void> task, std::exception_ptr& error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}
} // namespace detail

// Runs a coroutine to completion on a nested event loop and returns its value;
// an exception the task throws is rethrown here.
template <typename T>
T runTask(QCoro::Task<T>&& task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::capture(std::move(task), error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        QCoro::waitFor(detail::capture<T>(std::move(task), value, error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}

// The exception a task ends with, or none when it succeeds.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T>&& task)
{
    try {
        runTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace tessary::test

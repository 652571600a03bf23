#pragma once

#include "tests/support/RunTask.h"

#include <exception>

namespace tessary::test {

// The exception a task ends with, or none when it succeeds (APIFailure.h keeps only an APIError).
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

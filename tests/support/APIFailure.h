#pragma once

#include "TessaryCore/net/APIError.h"
#include "tests/support/RunTask.h"

#include <optional>

namespace tessary::test {

// The APIError a task failed with; none when it succeeded.
template <typename T>
std::optional<APIError> failureOf(QCoro::Task<T>&& task)
{
    try {
        runTask(std::move(task));
    } catch (const APIError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace tessary::test

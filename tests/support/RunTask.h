#pragma once

#include <QCoroTask>

#include <utility>

namespace tessary::test {

// Runs a coroutine to completion on a nested event loop and returns its value.
template <typename T>
T runTask(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace tessary::test

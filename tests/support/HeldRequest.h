/*
 * Parks a fake client's calls until the test answers them: hold() appends a HeldRequest to the
 * caller's list and awaits its Pending, which answer() or fail() on that entry completes.
 */
#pragma once

#include "TessaryCore/net/APIError.h"
#include "tests/core/calls/ScriptedPhoneCallClient.h"

#include <memory>
#include <tuple>
#include <vector>

namespace tessary::test {

// One request a fake client received; the test answers it whenever it chooses.
template <typename T, typename... Arguments>
struct HeldRequest {
    std::tuple<Arguments...> arguments;
    std::shared_ptr<Pending<T>> pending = std::make_shared<Pending<T>>();

    template <size_t I>
    const auto& get() const
    {
        return std::get<I>(arguments);
    }
    void answer(T value) { pending->answer(std::move(value)); }
    void fail(const APIError& error) { pending->answer(failing<T>(error)); }
    void failStatus(int status) { fail(status == 401 ? APIError::unauthorized() : APIError::httpError(status, {})); }
};

template <typename T, typename... Arguments>
QCoro::Task<T> hold(std::vector<HeldRequest<T, Arguments...>>& into, Arguments... arguments)
{
    into.push_back({{std::move(arguments)...}});
    // The coroutine keeps its own share, so it waits on a live Pending even if `into` reallocates
    // or the entry is erased meanwhile.
    auto pending = into.back().pending;
    co_return co_await pending->wait({}, false);
}

} // namespace tessary::test

#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tessary {

// A result that arrives later, awaited by any number of coroutines; copies share it. The first
// resolve or fail wins, later ones are ignored. Waiters resume from the event loop, never inside
// resolve or fail, so whoever completes it is not re-entered by the waiters' next steps. A waiter
// destroyed while suspended is simply forgotten.
template <typename T>
class Completion {
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    bool isDone() const { return state_->done; }

    void resolve(T value) const
    {
        if (state_->done)
            return;
        state_->value.emplace(std::move(value));
        finish();
    }
    void fail(std::exception_ptr error) const
    {
        if (state_->done)
            return;
        state_->error = std::move(error);
        finish();
    }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : state_(std::move(state)) { }
        Awaiter(Awaiter&& other) noexcept : state_(std::move(other.state_)), handle_(std::exchange(other.handle_, {}))
        {
        }
        Awaiter& operator=(Awaiter&&) = delete;
        ~Awaiter()
        {
            if (state_ && handle_)
                std::erase(state_->waiters, handle_);
        }
        bool await_ready() const { return state_->done; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            handle_ = handle;
            state_->waiters.push_back(handle);
        }
        T await_resume()
        {
            handle_ = {};
            if (state_->error)
                std::rethrow_exception(state_->error);
            return *state_->value;
        }

    private:
        std::shared_ptr<State> state_;
        std::coroutine_handle<> handle_;
    };

    Awaiter operator co_await() const { return Awaiter(state_); }

private:
    void finish() const
    {
        state_->done = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state = state_] {
                // One at a time: a waiter's next steps may forget another waiter.
                while (!state->waiters.empty()) {
                    const auto waiter = state->waiters.front();
                    state->waiters.erase(state->waiters.begin());
                    waiter.resume();
                }
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace tessary

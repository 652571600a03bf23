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
    bool isDone() const { return m_state->done; }

    void resolve(T value) const
    {
        if (m_state->done)
            return;
        m_state->value.emplace(std::move(value));
        finish();
    }
    void fail(std::exception_ptr error) const
    {
        if (m_state->done)
            return;
        m_state->error = std::move(error);
        finish();
    }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : m_state(std::move(state)) { }
        Awaiter(Awaiter&& other) noexcept
            : m_state(std::move(other.m_state)), m_handle(std::exchange(other.m_handle, {}))
        {
        }
        Awaiter& operator=(Awaiter&&) = delete;
        ~Awaiter()
        {
            if (m_state && m_handle)
                std::erase(m_state->waiters, m_handle);
        }
        bool await_ready() const { return m_state->done; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_handle = handle;
            m_state->waiters.push_back(handle);
        }
        T await_resume()
        {
            m_handle = {};
            if (m_state->error)
                std::rethrow_exception(m_state->error);
            return *m_state->value;
        }

    private:
        std::shared_ptr<State> m_state;
        std::coroutine_handle<> m_handle;
    };

    Awaiter operator co_await() const { return Awaiter(m_state); }

private:
    void finish() const
    {
        m_state->done = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state = m_state] {
                // One at a time: a waiter's next steps may forget another waiter.
                while (!state->waiters.empty()) {
                    const auto waiter = state->waiters.front();
                    state->waiters.erase(state->waiters.begin());
                    waiter.resume();
                }
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace tessary

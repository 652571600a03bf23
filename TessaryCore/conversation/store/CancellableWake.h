#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <utility>

namespace tessary {

// A one-shot wake-up that one coroutine awaits and any number of sources fire; the first
// fire wins. The waiter is resumed from the event loop, never inside the code that fired.
// Copies share one state, so the compiler may copy the awaiter freely.
class CancellableWake {
public:
    bool await_ready() const noexcept { return state_->fired; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state_->waiter = handle; }
    void await_resume() const noexcept { }

    bool hasFired() const { return state_->fired; }

    void fire() const
    {
        if (state_->fired)
            return;
        state_->fired = true;
        if (auto waiter = std::exchange(state_->waiter, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

private:
    struct State {
        bool fired = false;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace tessary

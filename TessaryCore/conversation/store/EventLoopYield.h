#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>

namespace tessary {

// Suspends the calling coroutine and resumes it from the event loop, so work "started as a
// task of its own" runs after the code that started it has returned.
struct EventLoopYield {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept { }
};

inline EventLoopYield yieldToEventLoop()
{
    return {};
}

} // namespace tessary

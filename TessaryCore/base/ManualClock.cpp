/*
 * Keeps sleeping coroutines as entries in waiters_ and resumes them from advance(), on its
 * caller's stack. A sleep that is not already cancelled goes through request(), which records it
 * and, with auto-advance, moves time so that the coroutine never suspends. Otherwise an awaiter
 * stores the handle with a deadline on the monotonic scale. Changing the wall time alone therefore
 * wakes nobody.
 */
#include "TessaryCore/base/ManualClock.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace tessary {

struct ManualClock::Awaiter {
    ManualClock* clock;
    std::chrono::milliseconds deadline;

    // A zero or negative duration gives a deadline already reached, so the coroutine goes on
    // without being listed.
    bool await_ready() const noexcept { return clock->monotonic_ >= deadline; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The running order number breaks ties: sleepers with equal deadlines resume in the order
        // they were listed.
        clock->waiters_.push_back(Waiter{deadline, clock->order_++, handle});
    }
    void await_resume() const noexcept { }
};

// Leaves the list of sleepers when its token is cancelled, and then resumes from the event loop
// rather than inside cancel().
struct ManualClock::CancellableAwaiter {
    ManualClock* clock;
    std::chrono::milliseconds deadline;
    CancellationToken cancel;
    quint64 hook = 0;

    bool await_ready() const noexcept { return clock->monotonic_ >= deadline || cancel.isCancelled(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        clock->waiters_.push_back(Waiter{deadline, clock->order_++, handle});
        // The QPointer covers a token that is cancelled after the clock is destroyed.
        hook = cancel.onCancel([clock = QPointer<ManualClock>(clock), handle] {
            if (!clock)
                return;
            auto& waiters = clock->waiters_;
            const auto it =
                std::find_if(waiters.begin(), waiters.end(), [&](const Waiter& w) { return w.handle == handle; });
            if (it == waiters.end())
                return; // advance() resumed it first
            // Erased before the resume is queued, so an advance() in between cannot resume the
            // same handle a second time.
            waiters.erase(it);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume() const { cancel.removeCallback(hook); }
};

ManualClock::ManualClock(QDateTime start, QObject* parent) : QObject(parent), now_(std::move(start)) { }

ManualClock::~ManualClock() = default;

QDateTime ManualClock::now() const
{
    return now_;
}

std::chrono::milliseconds ManualClock::monotonic() const
{
    return monotonic_;
}

bool ManualClock::request(std::chrono::milliseconds duration)
{
    sleeps_.push_back(duration);
    // Slots run before autoAdvance_ is read, so one that switches it still affects this sleep.
    emit sleepRequested(duration);
    if (!autoAdvance_)
        return false;
    if (duration.count() > 0) {
        monotonic_ += duration;
        now_ = now_.addMSecs(duration.count());
    }
    return true;
}

QCoro::Task<> ManualClock::sleep(std::chrono::milliseconds duration)
{
    if (request(duration))
        co_return;
    // The deadline is counted after request() returns, so time that a slot advanced meanwhile is
    // not taken off the sleep.
    co_await Awaiter{this, monotonic_ + duration};
}

QCoro::Task<> ManualClock::sleep(std::chrono::milliseconds duration, CancellationToken cancel)
{
    if (cancel.isCancelled() || request(duration))
        co_return;
    // A named awaiter: GCC 12 destroys a temporary one twice when it holds a shared state.
    CancellableAwaiter awaiter{this, monotonic_ + duration, cancel};
    co_await awaiter;
}

void ManualClock::advance(std::chrono::milliseconds by)
{
    // Time moves in full before anyone resumes: from 0, advance(10) lets a sleeper due at 5 ms
    // read monotonic() as 10.
    monotonic_ += by;
    now_ = now_.addMSecs(by.count());
    // Resume one at a time: a resumed task may sleep again or advance the clock itself.
    for (;;) {
        auto due = std::min_element(waiters_.begin(), waiters_.end(), [](const Waiter& a, const Waiter& b) {
            return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
        });
        if (due == waiters_.end() || due->deadline > monotonic_) {
            return;
        }
        auto handle = due->handle;
        // Taken out first, because the resumed coroutine may add to waiters_ and invalidate the
        // iterator.
        waiters_.erase(due);
        handle.resume();
    }
}

void ManualClock::setNow(const QDateTime& now)
{
    now_ = now;
}

} // namespace tessary

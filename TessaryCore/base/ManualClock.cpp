#include "TessaryCore/base/ManualClock.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace tessary {

struct ManualClock::Awaiter {
    ManualClock* clock;
    std::chrono::milliseconds deadline;

    bool await_ready() const noexcept { return clock->m_monotonic >= deadline; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        clock->m_waiters.push_back(Waiter{deadline, clock->m_order++, handle});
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

    bool await_ready() const noexcept { return clock->m_monotonic >= deadline || cancel.isCancelled(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        clock->m_waiters.push_back(Waiter{deadline, clock->m_order++, handle});
        hook = cancel.onCancel([clock = QPointer<ManualClock>(clock), handle] {
            if (!clock)
                return;
            auto& waiters = clock->m_waiters;
            const auto it =
                std::find_if(waiters.begin(), waiters.end(), [&](const Waiter& w) { return w.handle == handle; });
            if (it == waiters.end())
                return; // advance() resumed it first
            waiters.erase(it);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume() const { cancel.removeCallback(hook); }
};

ManualClock::ManualClock(QDateTime start, QObject* parent) : QObject(parent), m_now(std::move(start)) { }

ManualClock::~ManualClock() = default;

QDateTime ManualClock::now() const
{
    return m_now;
}

std::chrono::milliseconds ManualClock::monotonic() const
{
    return m_monotonic;
}

bool ManualClock::request(std::chrono::milliseconds duration)
{
    m_sleeps.push_back(duration);
    emit sleepRequested(duration);
    if (!m_autoAdvance)
        return false;
    if (duration.count() > 0) {
        m_monotonic += duration;
        m_now = m_now.addMSecs(duration.count());
    }
    return true;
}

QCoro::Task<> ManualClock::sleep(std::chrono::milliseconds duration)
{
    if (request(duration))
        co_return;
    co_await Awaiter{this, m_monotonic + duration};
}

QCoro::Task<> ManualClock::sleep(std::chrono::milliseconds duration, CancellationToken cancel)
{
    if (cancel.isCancelled() || request(duration))
        co_return;
    // A named awaiter: GCC 12 destroys a temporary one twice when it holds a shared state.
    CancellableAwaiter awaiter{this, m_monotonic + duration, cancel};
    co_await awaiter;
}

void ManualClock::advance(std::chrono::milliseconds by)
{
    m_monotonic += by;
    m_now = m_now.addMSecs(by.count());
    // Resume one at a time: a resumed task may sleep again or advance the clock itself.
    for (;;) {
        auto due = std::min_element(m_waiters.begin(), m_waiters.end(), [](const Waiter& a, const Waiter& b) {
            return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
        });
        if (due == m_waiters.end() || due->deadline > m_monotonic) {
            return;
        }
        auto handle = due->handle;
        m_waiters.erase(due);
        handle.resume();
    }
}

void ManualClock::setNow(const QDateTime& now)
{
    m_now = now;
}

} // namespace tessary

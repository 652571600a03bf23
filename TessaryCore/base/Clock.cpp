#include "TessaryCore/base/Clock.h"

#include <QCoreApplication>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <coroutine>
#include <ctime>
#include <memory>

namespace tessary {

namespace {

// Resumes its coroutine once, from the event loop, when the timer fires or the token is
// cancelled, whichever comes first.
class TimerOrCancel {
public:
    TimerOrCancel(QTimer& timer, CancellationToken cancel) : timer_(timer), cancel_(std::move(cancel)) { }

    bool await_ready() const { return cancel_.isCancelled(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto waiter = std::make_shared<std::coroutine_handle<>>(handle);
        const auto wake = [waiter] {
            if (const auto h = std::exchange(*waiter, {}))
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
        };
        fired_ = QObject::connect(&timer_, &QTimer::timeout, wake);
        hook_ = cancel_.onCancel(wake);
    }
    void await_resume()
    {
        QObject::disconnect(fired_);
        cancel_.removeCallback(hook_);
    }

private:
    QTimer& timer_;
    CancellationToken cancel_;
    QMetaObject::Connection fired_;
    quint64 hook_ = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

    std::chrono::milliseconds monotonic() const override
    {
        timespec ts{};
        // CLOCK_BOOTTIME keeps counting across suspend, unlike CLOCK_MONOTONIC.
        clock_gettime(CLOCK_BOOTTIME, &ts);
        return std::chrono::milliseconds(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
    }

    QCoro::Task<> sleep(std::chrono::milliseconds duration) override
    {
        // Timers run on CLOCK_MONOTONIC, which stops during suspend; waking in short steps and
        // re-reading the boot-time clock keeps the wait measured in real elapsed time.
        const auto deadline = monotonic() + duration;
        for (auto left = duration; left.count() > 0; left = deadline - monotonic()) {
            co_await QCoro::sleepFor(std::min(left, std::chrono::milliseconds(1000)));
        }
    }

    QCoro::Task<> sleep(std::chrono::milliseconds duration, CancellationToken cancel) override
    {
        const auto deadline = monotonic() + duration;
        QTimer timer;
        timer.setSingleShot(true);
        for (auto left = duration; left.count() > 0 && !cancel.isCancelled(); left = deadline - monotonic()) {
            timer.start(std::min(left, std::chrono::milliseconds(1000)));
            // A named awaiter: GCC 12 destroys a temporary one twice when it holds a shared state.
            TimerOrCancel awaiter(timer, cancel);
            co_await awaiter;
        }
    }
};

} // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

} // namespace tessary

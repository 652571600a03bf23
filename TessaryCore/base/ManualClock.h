#pragma once

#include "TessaryCore/base/Clock.h"

#include <QObject>
#include <QTimeZone>

#include <coroutine>
#include <vector>

namespace tessary {

// A clock that only moves when told to. `sleep` suspends until `advance` moves the monotonic
// time past the sleeper's deadline; with auto-advance on, `sleep` moves time forward itself
// and completes at once. Every requested duration is recorded in `sleeps()`.
class ManualClock : public QObject, public Clock {
    Q_OBJECT
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc()),
                         QObject* parent = nullptr);
    ~ManualClock() override;

    QDateTime now() const override;
    std::chrono::milliseconds monotonic() const override;
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
    QCoro::Task<> sleep(std::chrono::milliseconds duration, CancellationToken cancel) override;

    // Moves wall and monotonic time forward and resumes every sleeper whose deadline passed,
    // earliest deadline first.
    void advance(std::chrono::milliseconds by);
    // Moves wall time only (a clock change, not elapsed time).
    void setNow(const QDateTime& now);
    void setAutoAdvance(bool on) { autoAdvance_ = on; }

    const std::vector<std::chrono::milliseconds>& sleeps() const { return sleeps_; }
    // Number of sleepers currently suspended.
    int pendingSleepers() const { return static_cast<int>(waiters_.size()); }

signals:
    // Emitted after each sleep request is recorded (useful to wait until a task reached its wait).
    void sleepRequested(std::chrono::milliseconds duration);

private:
    struct Waiter {
        std::chrono::milliseconds deadline;
        quint64 order;
        std::coroutine_handle<> handle;
    };
    struct Awaiter;
    struct CancellableAwaiter;

    // Records the request; true when the sleep is already over (auto-advance).
    bool request(std::chrono::milliseconds duration);

    QDateTime now_;
    std::chrono::milliseconds monotonic_{0};
    bool autoAdvance_ = false;
    quint64 order_ = 0;
    std::vector<Waiter> waiters_;
    std::vector<std::chrono::milliseconds> sleeps_;
};

} // namespace tessary

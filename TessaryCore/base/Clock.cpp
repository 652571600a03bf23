#include "TessaryCore/base/Clock.h"

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <ctime>

namespace tessary {

namespace {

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
};

} // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

} // namespace tessary

#pragma once

#include "TessaryCore/base/CancellationToken.h"

#include <QDateTime>

#include <chrono>

#include <qcoro/qcorotask.h>

namespace tessary {

// Time as the application sees it. Stores take a Clock& so tests can run backoffs and
// timeouts instantly with ManualClock; production code uses Clock::system().
class Clock {
public:
    virtual ~Clock() = default;

    // Wall-clock time (UTC).
    virtual QDateTime now() const = 0;
    // Continuous monotonic time: keeps counting while the computer sleeps.
    virtual std::chrono::milliseconds monotonic() const = 0;
    // Completes once `duration` has passed on the monotonic clock.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;
    // The same, but ends as soon as `cancel` is cancelled; a cancelled sleep leaves nothing
    // waiting behind (no timer, no suspended frame).
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration, CancellationToken cancel) = 0;

    // The process-wide real clock.
    static Clock& system();
};

} // namespace tessary

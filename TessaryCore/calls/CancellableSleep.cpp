/*
 * Sleeps on the clock, then rereads the token: cancelled by then means false, even after the full
 * duration.
 */
#include "TessaryCore/calls/CancellableSleep.h"

namespace tessary {

QCoro::Task<bool> sleepUnlessCancelled(Clock& clock, std::chrono::milliseconds duration, CancellationToken cancel)
{
    if (cancel.isCancelled())
        co_return false;
    co_await clock.sleep(duration, cancel);
    co_return !cancel.isCancelled();
}

} // namespace tessary

#include "TessaryCore/calls/CancellableSleep.h"

#include "TessaryCore/conversation/store/CancellableWake.h"

namespace tessary {

QCoro::Task<bool> sleepUnlessCancelled(Clock& clock, std::chrono::milliseconds duration, CancellationToken cancel)
{
    if (cancel.isCancelled())
        co_return false;
    const CancellableWake wake;
    const quint64 hook = cancel.onCancel([wake] { wake.fire(); });
    [](Clock& clock, std::chrono::milliseconds duration, CancellableWake wake) -> QCoro::Task<> {
        co_await clock.sleep(duration);
        wake.fire();
    }(clock, duration, wake);
    co_await CancellableWake(wake);
    cancel.removeCallback(hook);
    co_return !cancel.isCancelled();
}

} // namespace tessary

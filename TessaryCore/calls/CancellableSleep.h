#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"

#include <QCoroTask>

#include <chrono>

namespace tessary {

// Waits `duration` on the clock's monotonic time, or until `cancel` is cancelled, whichever
// comes first; true when the full time passed. A cancelled wait leaves nothing behind.
QCoro::Task<bool> sleepUnlessCancelled(Clock& clock, std::chrono::milliseconds duration, CancellationToken cancel);

} // namespace tessary

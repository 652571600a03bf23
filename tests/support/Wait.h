#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace tessary::test {

// Runs the event loop until the condition holds. The limit only ends a wait that would never
// succeed; a slow machine (two cores under the sanitizers, a cold cache) must never reach it.
inline bool waitUntil(const std::function<bool()>& condition, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace tessary::test

#pragma once

#include <QString>

class QThreadPool;

namespace tessary {

// A pool of `threads` for one kind of long work, kept off the global pool: Qt's painter splits a
// large fill across the global pool's threads and waits for them, so work that holds those threads
// can stall a paint. Never destroyed, so no task is torn down under its thread as the program ends;
// a thread left idle for `expiryMs` ends.
QThreadPool* newWorkerPool(const QString& name, int threads, int expiryMs = 30000);

} // namespace tessary

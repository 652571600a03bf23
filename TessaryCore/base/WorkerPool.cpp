/*
 * Builds a named thread pool that has no parent and is handed over as a raw pointer.
 */
#include "TessaryCore/base/WorkerPool.h"

#include <QThreadPool>

namespace tessary {

QThreadPool* newWorkerPool(const QString& name, int threads, int expiryMs)
{
    auto* pool = new QThreadPool;
    pool->setObjectName(name);
    pool->setMaxThreadCount(threads);
    pool->setExpiryTimeout(expiryMs);
    return pool;
}

} // namespace tessary

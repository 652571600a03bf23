#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"

#include <QCoroTask>

#include <exception>
#include <optional>

namespace tessary {

// One request of a work-tool store. It takes a new generation (`advance`; a status change keeps the
// current one), marks the store busy, awaits `request` (already started), and hands the answer or the failure to
// `apply` only while the awaiting task stands and nothing newer began; busy ends only for the work
// that still owns the generation. Nothing of the store is touched once it is gone.
template <typename T, typename Apply>
QCoro::Task<> guardedLoad(ChangeNotifier& store, Generation& generation, bool advance, bool& busy,
                          CancellationToken cancel, QCoro::Task<T> request, Apply apply)
{
    const qint64 own = advance ? generation.advance() : generation.value();
    const GenerationGuard guard(&store, {&generation});
    busy = true;
    emit store.changed();
    std::optional<T> answer;
    std::exception_ptr failure;
    try {
        answer = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard.ownerAlive())
        co_return;
    if (!cancel.isCancelled() && guard.isCurrent())
        apply(std::move(answer), failure);
    if (generation.isCurrent(own))
        busy = false;
    emit store.changed();
}

} // namespace tessary

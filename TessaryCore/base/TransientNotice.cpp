/*
 * Runs one cancellable wait at a time: show() cancels the wait before it and starts another with a
 * new token, and a wait that runs its full time emits ended().
 */
#include "TessaryCore/base/TransientNotice.h"

#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

TransientNotice::TransientNotice(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) { }

TransientNotice::~TransientNotice()
{
    end();
}

void TransientNotice::show()
{
    end();
    const CancellationToken cancel;
    waiting_ = cancel;
    wait(cancel);
}

void TransientNotice::end()
{
    if (auto waiting = std::exchange(waiting_, std::nullopt))
        waiting->cancel();
}

QCoro::Task<> TransientNotice::wait(CancellationToken cancel)
{
    // Shown again, ended or gone meanwhile: the wait was cancelled and ends nothing.
    auto guard = GenerationGuard(this, {}).cancelledBy(cancel);
    auto waiting = clock_.sleep(showFor, cancel);
    auto waited = co_await guardedAwait(std::move(guard), std::move(waiting));
    if (!waited || waited.failed())
        co_return;
    // Reset before the signal, so a slot sees shown() as false and may call show() without its new
    // token being cleared here.
    waiting_.reset();
    emit ended();
}

} // namespace tessary

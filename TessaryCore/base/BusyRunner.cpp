/*
 * Runs one piece of asynchronous work at a time for the signed-in account. run() captures the
 * session token in a guard and hands it to drive(), which awaits the work, then the failure
 * handler, then the follow-up. After each step drive() checks that the runner still exists and the
 * guard holds, and otherwise stops without touching busy.
 */
#include "TessaryCore/base/BusyRunner.h"

namespace tessary {

BusyRunner::BusyRunner(AccountGuard::TokenSource tokens, QObject* parent) : QObject(parent), tokens_(std::move(tokens))
{
}

BusyRunner::~BusyRunner()
{
    cancel_.cancel();
}

bool BusyRunner::run(Work work, Failure failure, Work then)
{
    if (busy_ || (canStart_ && !canStart_()))
        return false;
    const auto token = tokens_();
    if (!token)
        return false;
    cancel_ = CancellationToken();
    // Must precede drive(), which runs at once up to its first wait: work that never waits has
    // already lowered busy when drive() returns.
    setBusy(true);
    drive(std::move(work), std::move(failure), std::move(then), AccountGuard(*token, tokens_, cancel_), ++run_);
    return true;
}

void BusyRunner::cancel()
{
    cancel_.cancel();
    // Lowered here because the cancelled drive() leaves at its guard check.
    setBusy(false);
}

QCoro::Task<> BusyRunner::drive(Work work, Failure failure, Work then, AccountGuard guard, quint64 run)
{
    const QPointer<BusyRunner> self(this);
    std::exception_ptr error;
    try {
        co_await work(guard);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || !guard.holds())
        co_return;
    if (error && failure) {
        failure(error, guard);
        if (!self || !guard.holds())
            co_return;
    }
    if (then) {
        try {
            co_await then(guard);
        } catch (...) {
        }
        if (!self || !guard.holds())
            co_return;
    }
    if (self->run_ == run)
        self->setBusy(false);
}

void BusyRunner::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged(busy);
}

} // namespace tessary

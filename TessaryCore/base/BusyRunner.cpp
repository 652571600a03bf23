#include "TessaryCore/base/BusyRunner.h"

namespace tessary {

BusyRunner::BusyRunner(AccountGuard::TokenSource tokens, QObject* parent) : QObject(parent), m_tokens(std::move(tokens))
{
}

BusyRunner::~BusyRunner()
{
    m_cancel.cancel();
}

bool BusyRunner::run(Work work, Failure failure, Work then)
{
    if (m_busy || (m_canStart && !m_canStart()))
        return false;
    const auto token = m_tokens();
    if (!token)
        return false;
    m_cancel = CancellationToken();
    setBusy(true);
    drive(std::move(work), std::move(failure), std::move(then), AccountGuard(*token, m_tokens, m_cancel), ++m_run);
    return true;
}

void BusyRunner::cancel()
{
    m_cancel.cancel();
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
    if (self->m_run == run)
        self->setBusy(false);
}

void BusyRunner::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

} // namespace tessary

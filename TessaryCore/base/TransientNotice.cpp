#include "TessaryCore/base/TransientNotice.h"

#include <QPointer>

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
    const QPointer<TransientNotice> self(this);
    co_await clock_.sleep(showFor, cancel);
    if (!self || cancel.isCancelled())
        co_return;
    self->waiting_.reset();
    emit self->ended();
}

} // namespace tessary

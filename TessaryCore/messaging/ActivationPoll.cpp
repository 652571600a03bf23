#include "TessaryCore/messaging/ActivationPoll.h"

#include "TessaryCore/base/Clock.h"

#include <QPointer>

namespace tessary {

QCoro::Task<> ActivationPoll::run(QObject* owner, CancellationToken cancel)
{
    // The poll outlives no owner: everything it reads belongs to it.
    const ActivationPoll poll = *this;
    const QPointer<QObject> alive(owner);
    const std::optional<QString> token = poll.tokens();
    while (alive && !cancel.isCancelled() && poll.activating()) {
        auto waiting = poll.clock.sleep(interval, cancel);
        co_await std::move(waiting);
        if (!alive || cancel.isCancelled() || poll.tokens() != token)
            co_return;
        if (!poll.mayLoad())
            continue;
        auto loading = poll.load(token);
        co_await std::move(loading);
    }
}

} // namespace tessary

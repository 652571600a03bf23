#include "TessaryCore/messaging/ActivationPoll.h"

#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

QCoro::Task<> ActivationPoll::run(QObject* owner, CancellationToken cancel)
{
    // The poll outlives no owner: everything it reads belongs to it.
    const ActivationPoll poll = *this;
    const std::optional<QString> token = poll.tokens();
    const auto guard = GenerationGuard(owner, {}).account(poll.tokens).cancelledBy(cancel);
    while (guard && poll.activating()) {
        auto waiting = poll.clock.sleep(interval, cancel);
        const auto slept = co_await guardedAwait(guard, std::move(waiting));
        if (!slept)
            co_return;
        if (!poll.mayLoad())
            continue;
        auto loading = poll.load(token);
        co_await std::move(loading);
    }
}

} // namespace tessary

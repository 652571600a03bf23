/*
 * Sleeps, checks and reloads in a loop, with one guard for owner, account and cancellation tested
 * before and after each sleep.
 */
#include "TessaryCore/messaging/ActivationPoll.h"

#include "TessaryCore/base/Clock.h"

#include "TessaryCore/base/Generation.h"

namespace tessary {

QCoro::Task<> ActivationPoll::run(QObject* owner, CancellationToken cancel)
{
    // The poll outlives no owner: everything it reads belongs to it.
    const ActivationPoll poll = *this;
    const std::optional<QString> token = poll.tokens();
    const GenerationGuard wanted = GenerationGuard(owner, {}).account(poll.tokens).cancelledBy(cancel);
    while (wanted.isCurrent() && poll.activating()) {
        auto waiting = poll.clock.sleep(interval, cancel);
        co_await std::move(waiting);
        if (!wanted.isCurrent())
            co_return;
        // A refused round is skipped and does not end the poll: refused at 10 s, it asks again at
        // 20 s.
        if (!poll.mayLoad())
            continue;
        auto loading = poll.load(token);
        co_await std::move(loading);
    }
}

} // namespace tessary

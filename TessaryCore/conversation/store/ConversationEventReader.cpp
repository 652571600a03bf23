/*
 * Turns the client's pushed event stream into one that the caller pulls. A pump coroutine appends
 * events to a shared channel, and `next` takes them from its front or sleeps on a wake stored
 * there. The pump holds the channel itself and may outlive the reader. The channel has room for
 * one wake, so only one `next` may wait at a time.
 */
#include "TessaryCore/conversation/store/ConversationEventReader.h"

#include "TessaryCore/net/APIError.h"

#include <qcoro/qcoroasyncgenerator.h>

namespace tessary {

ConversationEventReader::ConversationEventReader(ConversationClient& client, QString token, StoreTask task)
    : channel_(std::make_shared<Channel>()), task_(std::move(task))
{
    std::weak_ptr<Channel> weak = channel_;
    cancelHook_ = task_->onCancel([weak, stream = stream_] {
        if (auto channel = weak.lock()) {
            channel->end = Outcome::cancelled;
            notify(*channel);
        }
        stream.cancel();
    });
    pump(client, std::move(token), stream_, channel_);
}

ConversationEventReader::~ConversationEventReader()
{
    channel_->released = true;
    task_->forget(cancelHook_);
    // Closes the connection now; the pump then ends without waiting for a delivery.
    stream_.cancel();
}

void ConversationEventReader::notify(Channel& channel)
{
    // Taking the wake out first means it is fired once; an event that comes while nobody waits is
    // found in the queue by the next call.
    if (auto wake = std::exchange(channel.wake, {}))
        wake->fire();
}

QCoro::Task<> ConversationEventReader::pump(ConversationClient& client, QString token, CancellationToken cancel,
                                            std::shared_ptr<Channel> channel)
{
    std::optional<Outcome> outcome;
    try {
        auto events = client.conversationEvents(token, cancel);
        auto it = co_await events.begin();
        while (it != events.end()) {
            if (channel->released || channel->end)
                co_return;
            channel->events.push_back(std::move(*it));
            notify(*channel);
            co_await ++it;
        }
        outcome = Outcome::ended;
    } catch (const APIError& error) {
        outcome = error.kind() == APIError::Kind::unauthorized ? Outcome::unauthorized : Outcome::failed;
    } catch (...) {
        outcome = Outcome::failed;
    }
    // An end already set by the cancel hook stands, even when cancelling makes the stream throw.
    if (!channel->end)
        channel->end = outcome;
    notify(*channel);
}

QCoro::Task<ConversationEventReader::Outcome> ConversationEventReader::next(std::optional<ConversationEvent>& event)
{
    auto channel = channel_;
    for (;;) {
        // Cancellation comes before the queue and drops what is left in it; a normal end or
        // failure is told only after the queue is drained.
        if (channel->end == Outcome::cancelled || task_->isCancelled()) {
            event.reset();
            co_return Outcome::cancelled;
        }
        if (!channel->events.empty()) {
            event = std::move(channel->events.front());
            channel->events.pop_front();
            // With an event filled in, the outcome carries no meaning: callers must test `event`
            // first.
            co_return Outcome::ended;
        }
        if (channel->end) {
            event.reset();
            co_return *channel->end;
        }
        auto wake = std::make_shared<CancellableWake>();
        channel->wake = wake;
        co_await *wake;
    }
}

} // namespace tessary

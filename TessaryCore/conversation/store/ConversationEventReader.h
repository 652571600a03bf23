#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/net/ConversationClient.h"
#include "TessaryCore/conversation/ConversationEvent.h"
#include "TessaryCore/conversation/store/CancellableWake.h"
#include "TessaryCore/conversation/store/StoreTaskHandle.h"

#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>
#include <optional>

namespace tessary {

// Reads one opening of the conversation event stream for the store's stream task.
// `next` hands out one event at a time; it also returns, without an event, when the stream
// ends, fails or the task is cancelled. A cancelled task, or dropping the reader, stops the
// reading at once: the stream is cancelled, and with it its connection closes.
class ConversationEventReader {
public:
    enum class Outcome { ended, failed, unauthorized, cancelled };

    ConversationEventReader(ConversationClient& client, QString token, StoreTask task);
    ~ConversationEventReader();

    ConversationEventReader(const ConversationEventReader&) = delete;
    ConversationEventReader& operator=(const ConversationEventReader&) = delete;

    // Fills `event` with the next event, or leaves it empty and tells how the reading ended.
    QCoro::Task<Outcome> next(std::optional<ConversationEvent>& event);

private:
    struct Channel {
        std::deque<ConversationEvent> events;
        std::optional<Outcome> end;
        bool released = false;
        std::shared_ptr<CancellableWake> wake;
    };

    static QCoro::Task<> pump(ConversationClient& client, QString token, CancellationToken cancel,
                              std::shared_ptr<Channel> channel);
    static void notify(Channel& channel);

    std::shared_ptr<Channel> channel_;
    StoreTask task_;
    CancellationToken stream_;
    quint64 cancelHook_ = 0;
};

} // namespace tessary

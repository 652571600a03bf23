#pragma once

#include "TessaryCore/base/Completion.h"
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/net/LiveVoiceClient.h"
#include "TessaryCore/voice/LiveVoiceTransport.h"

#include <QCoreApplication>

#include <deque>
#include <memory>
#include <vector>

namespace tessary::test {

// Lets every queued continuation run.
inline void settle()
{
    // A continuation may queue another one, so a single pass may not be enough; a chain longer
    // than these passes would stay unfinished.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// A voice event stream the test feeds; cancelling its token ends it at once.
class FakeVoiceStream : public LiveVoiceEventStream {
public:
    // Held jointly by the client's `feeds` and the stream, so a test can still push to it or read
    // its counters after the stream is gone.
    struct Feed {
        std::deque<std::optional<ConversationEvent>> queued; // none ends the stream
        // Set only while `next()` is suspended. Whoever wakes the reader empties it first, so one
        // wait is never resolved twice.
        std::optional<Completion<bool>> waiting;
        bool failNext = false;
        // Counts entries taken from the queue, the end marker included.
        int reads = 0;

        // Queues before waking, because the resolved value carries nothing: the reader loops and
        // looks at the queue again.
        void push(std::optional<ConversationEvent> event)
        {
            queued.push_back(std::move(event));
            if (waiting)
                std::exchange(waiting, std::nullopt)->resolve(true);
        }
        // The error is raised once; the next read after it waits as usual.
        void fail()
        {
            failNext = true;
            if (waiting)
                std::exchange(waiting, std::nullopt)->resolve(true);
        }
    };

    FakeVoiceStream(std::shared_ptr<Feed> feed, CancellationToken cancel) : feed_(std::move(feed)), cancel_(cancel)
    {
        // Captures the feed rather than `this`, and only wakes the reader; the loop in `next()`
        // then sees the cancelled token and ends the stream.
        hook_ = cancel_.onCancel([feed = feed_] {
            if (feed->waiting)
                std::exchange(feed->waiting, std::nullopt)->resolve(true);
        });
    }
    // The token may outlive the stream, so the callback is taken back here.
    ~FakeVoiceStream() override { cancel_.removeCallback(hook_); }

    QCoro::Task<std::optional<ConversationEvent>> next() override
    {
        // The order of the checks is the contract: cancellation beats events still queued, queued
        // events beat a failure, and only with none of these does the reader wait.
        for (;;) {
            if (cancel_.isCancelled())
                co_return std::nullopt;
            // What arrived before the break is read first.
            if (!feed_->queued.empty()) {
                auto event = std::move(feed_->queued.front());
                feed_->queued.pop_front();
                ++feed_->reads;
                co_return event;
            }
            if (feed_->failNext) {
                feed_->failNext = false;
                throw APIError::networkError(ErrorValue{});
            }
            feed_->waiting.emplace();
            // Keeps its own copy, since waking the reader clears `feed_->waiting` while this
            // coroutine is still awaiting it.
            const Completion<bool> waiting = *feed_->waiting;
            co_await waiting;
        }
    }

private:
    std::shared_ptr<Feed> feed_;
    CancellationToken cancel_;
    quint64 hook_ = 0;
};

// A client whose session and close requests wait until the test answers them.
class FakeLiveVoiceClient : public LiveVoiceClient {
public:
    struct SessionRequest {
        QUuid id;
        QString sessionID;
        QString sdp;
        QString token;
        Completion<LiveVoiceAnswer> answer;
    };
    struct CloseRequest {
        QUuid id;
        QString token;
        Completion<bool> done;
    };
    struct EventsRequest {
        QUuid id;
        QString token;
    };

    // QCoro tasks start when called, so the request is in `sessions` as soon as the call returns.
    // The completion is copied because a later request can reallocate the vector during the wait.
    QCoro::Task<LiveVoiceAnswer> createSession(QUuid id, QString sessionID, QString sdp, QString token) override
    {
        sessions.push_back({id, sessionID, sdp, token, {}});
        const Completion<LiveVoiceAnswer> answer = sessions.back().answer;
        co_return co_await answer;
    }

    QCoro::Task<std::unique_ptr<LiveVoiceEventStream>> events(QUuid id, QString token,
                                                              CancellationToken cancel) override
    {
        // Refused requests are recorded too but get no feed, so after a refusal the indexes of
        // `eventRequests` and `feeds` no longer match.
        eventRequests.push_back({id, token});
        if (refuseEvents)
            throw APIError::httpError(503, QStringLiteral("Unable to connect to your assistant."));
        feeds.push_back(std::make_shared<FakeVoiceStream::Feed>());
        co_return std::make_unique<FakeVoiceStream>(feeds.back(), cancel);
    }

    QCoro::Task<> close(QUuid id, QString token) override
    {
        closes.push_back({id, token, {}});
        const Completion<bool> done = closes.back().done;
        co_await done;
    }

    QCoro::Task<> uploadDiagnostics(QUuid id, std::vector<VoiceDiagnosticEvent> events, QString token) override
    {
        // Recorded before it can fail, so failed attempts show up in `uploads` as well. Each
        // upload uses up one queued failure; with none left it succeeds.
        uploads.push_back({id, std::move(events), token});
        if (!uploadFailures.empty()) {
            const auto failure = uploadFailures.front();
            uploadFailures.pop_front();
            std::rethrow_exception(failure);
        }
        co_return;
    }

    struct Upload {
        QUuid id;
        std::vector<VoiceDiagnosticEvent> events;
        QString token;
    };

    std::vector<SessionRequest> sessions;
    std::vector<CloseRequest> closes;
    std::vector<EventsRequest> eventRequests;
    std::vector<std::shared_ptr<FakeVoiceStream::Feed>> feeds;
    std::vector<Upload> uploads;
    std::deque<std::exception_ptr> uploadFailures;
    bool refuseEvents = false;
};

// A transport whose permission, offer and answer wait until the test answers them.
class FakeLiveVoiceTransport : public LiveVoiceTransport {
public:
    QCoro::Task<bool> requestMicrophonePermission() override
    {
        const Completion<bool> answer = permission;
        co_return co_await answer;
    }
    QCoro::Task<QString> start() override
    {
        started = true;
        const Completion<QString> result = offer;
        co_return co_await result;
    }
    QCoro::Task<> answer(QString sdp) override
    {
        // Recorded before the wait, so a test can inspect the description while the answer is
        // still being applied.
        answers.push_back(sdp);
        const Completion<bool> result = applied;
        co_await result;
    }
    void setMuted(bool muted) override { mutes.push_back(muted); }
    void selectAudioOutput(const LiveVoiceAudioOutput& output) override { outputs.push_back(output); }
    // Drops the callbacks, so `emitEvent` does nothing afterwards. Waits for permission, offer or
    // answer are not ended here; the test has to resolve them.
    void close() override
    {
        ++closeCount;
        onEvent = nullptr;
        onDiagnostic = nullptr;
    }

    // The transport reports an event, as its callback would on the main thread.
    void emitEvent(const QString& name)
    {
        if (onEvent)
            onEvent(name);
    }

    Completion<bool> permission;
    Completion<QString> offer;
    Completion<bool> applied;
    bool started = false;
    std::vector<QString> answers;
    std::vector<bool> mutes;
    std::vector<LiveVoiceAudioOutput> outputs;
    int closeCount = 0;
};

} // namespace tessary::test

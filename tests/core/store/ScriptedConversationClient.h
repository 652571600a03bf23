/*
 * Replaces the network in store tests: every call except opening the event stream is recorded and
 * then suspended until the test resolves or fails it. Tests find the calls in the public vectors
 * in order of arrival and may answer them in another order. The event stream is fed through a
 * ScriptedStream, whose queue accepts events whether or not a reader is waiting. Both kinds of
 * waiting rest on a CancellableWake that the answering side fires. The state has no locks, so the
 * store and the test must share one thread.
 */
#pragma once

#include "TessaryCore/net/ConversationClient.h"
#include "TessaryCore/conversation/store/CancellableWake.h"
#include "TessaryCore/net/APIError.h"

#include <QCoreApplication>
#include <QString>
#include <QUuid>

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace tessary::test {

// One call the store made; the test answers it when it chooses, in any order.
template <typename T>
class PendingCall {
public:
    // Index 0 is the empty state, 1 a value and 2 an exception. True means the call has been
    // answered, not that the waiting coroutine has already resumed.
    bool isSettled() const { return result_.index() != 0; }

    void resolve(T value)
    {
        settle();
        // Stored before the wake fires, because the resumed waiter reads result_ right away.
        result_ = std::move(value);
        wake_->fire();
    }
    // The exception is captured by its static type, so pass the concrete error; a reference to a
    // base class would be sliced and miss its catch clause.
    template <typename E>
    void fail(E error)
    {
        settle();
        result_ = std::make_exception_ptr(std::move(error));
        wake_->fire();
    }

    QCoro::Task<T> wait()
    {
        co_await *wake_;
        if (auto* error = std::get_if<std::exception_ptr>(&result_))
            std::rethrow_exception(*error);
        // Returns a copy, so the answer stays in the record. If the wake came without an answer,
        // std::get would throw std::bad_variant_access.
        co_return std::get<T>(result_);
    }

private:
    // Runs before the result is written, so a second answer throws in the test and leaves the
    // first one in place.
    void settle()
    {
        if (isSettled())
            throw std::logic_error("call answered twice");
    }

    std::variant<std::monostate, T, std::exception_ptr> result_;
    std::shared_ptr<CancellableWake> wake_ = std::make_shared<CancellableWake>();
};

// One opening of the event stream. The test pushes events and then ends or fails it.
class ScriptedStream {
public:
    void push(ConversationEvent event)
    {
        events_.push_back(std::move(event));
        wake();
    }
    void end()
    {
        end_ = std::exception_ptr();
        wake();
    }
    template <typename E>
    void fail(E error)
    {
        end_ = std::make_exception_ptr(std::move(error));
        wake();
    }
    // The reader let go of the stream (the connection would be closed now).
    bool isReleased() const { return released_; }
    // True as soon as the test ends or fails the stream, even while the reader still has queued
    // events to take.
    bool hasEnded() const { return end_.has_value(); }

    // `self` sits in the coroutine frame and keeps the stream alive as long as the generator
    // exists, since `this` alone owns nothing.
    QCoro::AsyncGenerator<ConversationEvent> events(std::shared_ptr<ScriptedStream> self)
    {
        // The destructor runs when the stream ends, when it fails, and when the reader destroys
        // the generator while it is suspended, so isReleased() covers all three.
        struct Release {
            ScriptedStream* stream;
            ~Release() { stream->released_ = true; }
        } release{this};
        for (;;) {
            // The queue is emptied before end_ is looked at. After push(A), push(B) and end(), the
            // reader still gets A and B and only then the end; a failure is held back in the same
            // way.
            while (!events_.empty()) {
                ConversationEvent event = std::move(events_.front());
                events_.pop_front();
                co_yield event;
            }
            if (end_) {
                if (*end_)
                    std::rethrow_exception(*end_);
                co_return;
            }
            // Each wait gets a new wake. The local pointer keeps it alive while it is awaited,
            // because wake() takes the member's copy away.
            auto wake = std::make_shared<CancellableWake>();
            wake_ = wake;
            co_await *wake;
        }
        Q_UNUSED(self);
    }

private:
    void wake()
    {
        // The member is emptied before firing, so a reader that resumes and installs its next wake
        // does not have it cleared afterwards. With no reader waiting there is nothing to fire,
        // and the event is found in the queue later.
        if (wake_)
            std::exchange(wake_, {})->fire();
    }

    std::deque<ConversationEvent> events_;
    // Empty while the stream is open, a null pointer after a normal end, and an exception after a
    // failure.
    std::optional<std::exception_ptr> end_;
    std::shared_ptr<CancellableWake> wake_;
    bool released_ = false;
};

// A ConversationClient whose every call waits until the test answers it.
class ScriptedConversationClient : public ConversationClient {
public:
    // Resolving with nullopt is a real answer and settles the call; it is not the same as leaving
    // it open.
    struct SnapshotCall : PendingCall<std::optional<ConversationSnapshot>> {
        QString token;
    };
    struct SessionCall : PendingCall<ConversationSession> {
        QString token;
    };
    struct ResetCall : PendingCall<ConversationSession> {
        QString token;
        QString sessionID;
    };
    struct PageCall : PendingCall<ConversationPage> {
        QString token;
        std::optional<QString> after;
    };
    struct SubmitCall : PendingCall<ConversationReceipt> {
        QString token;
        QUuid clientTurnID;
        QString text;
        std::vector<ConversationPreparedImage> attachments;
        std::optional<QuibbHandoff> context;
    };
    struct CancelCall : PendingCall<ConversationReceipt> {
        QString token;
        QUuid clientRequestID;
    };
    // Not a PendingCall, as opening a stream needs no answer. Copies share the same stream.
    struct StreamCall {
        QString token;
        std::shared_ptr<ScriptedStream> stream = std::make_shared<ScriptedStream>();
    };

    // Answered calls stay in these lists, so an index is the order of arrival. Shared ownership
    // keeps a call valid for both the test and the suspended coroutine while the vector grows.
    std::vector<std::shared_ptr<SnapshotCall>> snapshots;
    std::vector<std::shared_ptr<SessionCall>> sessions;
    std::vector<std::shared_ptr<ResetCall>> resets;
    std::vector<std::shared_ptr<PageCall>> pages;
    std::vector<std::shared_ptr<SubmitCall>> submits;
    std::vector<std::shared_ptr<CancelCall>> cancels;
    std::vector<StreamCall> streams;

    QCoro::Task<std::optional<ConversationSnapshot>> conversationSnapshot(QString token) override
    {
        auto call = std::make_shared<SnapshotCall>();
        call->token = token;
        // Recorded before the suspension. QCoro tasks start running at once, so the test sees the
        // call without pumping events; the other calls follow the same pattern.
        snapshots.push_back(call);
        co_return co_await call->wait();
    }

    QCoro::Task<ConversationSession> conversationSession(QString token) override
    {
        auto call = std::make_shared<SessionCall>();
        call->token = token;
        sessions.push_back(call);
        co_return co_await call->wait();
    }

    QCoro::Task<ConversationSession> resetConversation(QString token, QString sessionID) override
    {
        auto call = std::make_shared<ResetCall>();
        call->token = token;
        call->sessionID = sessionID;
        resets.push_back(call);
        co_return co_await call->wait();
    }

    QCoro::Task<ConversationPage> conversationPage(QString token, std::optional<QString> after) override
    {
        auto call = std::make_shared<PageCall>();
        call->token = token;
        call->after = after;
        pages.push_back(call);
        co_return co_await call->wait();
    }

    // An ordinary function, so the stream is on record as soon as it is opened, even if nobody
    // reads it. The cancellation token is ignored: the store lets go by destroying the generator.
    QCoro::AsyncGenerator<ConversationEvent> conversationEvents(QString token, CancellationToken) override
    {
        StreamCall call{token};
        streams.push_back(call);
        return call.stream->events(call.stream);
    }

    QCoro::Task<ConversationReceipt> submitTurn(QString token, QUuid clientTurnID, QString text,
                                                std::vector<ConversationPreparedImage> attachments) override
    {
        // Forwards to the longer overload, so both kinds of submission land in `submits`, this one
        // without a context.
        co_return co_await submitTurn(token, clientTurnID, text, attachments, std::nullopt);
    }

    QCoro::Task<ConversationReceipt> submitTurn(QString token, QUuid clientTurnID, QString text,
                                                std::vector<ConversationPreparedImage> attachments,
                                                std::optional<QuibbHandoff> context) override
    {
        auto call = std::make_shared<SubmitCall>();
        call->token = token;
        call->clientTurnID = clientTurnID;
        call->text = text;
        call->attachments = attachments;
        call->context = context;
        submits.push_back(call);
        co_return co_await call->wait();
    }

    QCoro::Task<ConversationReceipt> cancelTurn(QString token, QUuid clientRequestID) override
    {
        auto call = std::make_shared<CancelCall>();
        call->token = token;
        call->clientRequestID = clientRequestID;
        cancels.push_back(call);
        co_return co_await call->wait();
    }

    // Calls not yet answered, oldest first.
    template <typename Call>
    static std::vector<std::shared_ptr<Call>> open(const std::vector<std::shared_ptr<Call>>& calls)
    {
        // A separate list, so it stays unchanged while a test loops over it and its answers lead
        // the store to make new calls.
        std::vector<std::shared_ptr<Call>> result;
        for (const auto& call : calls) {
            if (!call->isSettled())
                result.push_back(call);
        }
        return result;
    }
};

} // namespace tessary::test

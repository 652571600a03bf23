/*
 * Fakes the phone call client for tests, with the test on one end and the code under test on the
 * other. A call records its request, then takes a queued answer or parks a Pending that the test
 * settles later. Opening a stream hands out a Reader that pulls from a ScriptedCallStream, which
 * the test can keep pushing to. Both waits work alike: state is stored first, then a wake is
 * fired, and the resumed side looks at the state to learn what happened.
 */
#pragma once

#include "TessaryCore/conversation/store/CancellableWake.h"
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/net/PhoneCallClient.h"

#include <QString>

#include <deque>
#include <exception>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

namespace tessary::test {

// One answer of the fake client: a value, or an error thrown in its place.
template <typename T>
using Answer = std::variant<T, std::exception_ptr>;

template <typename T, typename E>
Answer<T> failing(E error)
{
    return std::make_exception_ptr(std::move(error));
}

// A call the test answers when it chooses. With `honorCancel` off, cancellation is ignored,
// as by a transport that finishes its request anyway.
template <typename T>
class Pending {
public:
    bool settled() const { return answer_.has_value(); }
    void answer(Answer<T> value)
    {
        if (settled())
            throw std::logic_error("answered twice");
        // Stored before the wake fires, because wait() takes a missing answer to mean
        // cancellation.
        answer_ = std::move(value);
        wake_.fire();
    }
    // Resumes on an answer or on cancellation, whichever fires the wake. Queued answers are given
    // before this runs, so an earlier fire must still let the await through.
    QCoro::Task<T> wait(CancellationToken cancel, bool honorCancel)
    {
        quint64 hook = 0;
        if (honorCancel) {
            // The callback holds its own copy of the wake instead of `this`; firing one copy has
            // to wake the waiter on another.
            const CancellableWake wake = wake_;
            hook = cancel.onCancel([wake] { wake.fire(); });
        }
        co_await CancellableWake(wake_);
        cancel.removeCallback(hook);
        // An answer that is present wins even if the token was cancelled too; only a missing one
        // turns into this error.
        if (!answer_)
            throw std::runtime_error("cancelled");
        if (auto* error = std::get_if<std::exception_ptr>(&*answer_))
            std::rethrow_exception(*error);
        co_return std::get<T>(*answer_);
    }

private:
    std::optional<Answer<T>> answer_;
    CancellableWake wake_;
};

// One opened stream: events the test pushes, then a normal end or a failure.
class ScriptedCallStream {
public:
    void push(PhoneCallEvent event)
    {
        events_.push_back(std::move(event));
        wake();
    }
    void end()
    {
        ended_ = true;
        wake();
    }
    template <typename E>
    void fail(E error)
    {
        failure_ = std::make_exception_ptr(std::move(error));
        wake();
    }
    bool closed() const { return closed_; }

private:
    friend class ScriptedPhoneCallClient;
    class Reader;

    // Takes the wake out of the slot before firing, so that a reader resumed by it can store a new
    // one without losing it. With no reader waiting nothing fires, and a pushed event simply stays
    // queued.
    void wake()
    {
        if (auto current = std::exchange(wake_, {}))
            current->fire();
    }

    std::deque<PhoneCallEvent> events_;
    bool ended_ = false;
    bool closed_ = false;
    std::exception_ptr failure_;
    std::shared_ptr<CancellableWake> wake_;
};

class ScriptedCallStream::Reader final : public PhoneCallEventStream {
public:
    Reader(std::shared_ptr<ScriptedCallStream> script, CancellationToken cancel)
        : script_(std::move(script)), cancel_(std::move(cancel))
    {
    }
    // closed() turns true when the reader is destroyed, not when the stream has run out.
    ~Reader() override { script_->closed_ = true; }

    // Checks cancellation, queued events, failure and end in that order. After push(a) and end(),
    // the calls give a and then nothing; with fail() instead of end(), the second call throws, and
    // the failure is kept for later calls.
    QCoro::Task<std::optional<PhoneCallEvent>> next() override
    {
        for (;;) {
            if (cancel_.isCancelled())
                co_return std::nullopt;
            if (!script_->events_.empty()) {
                PhoneCallEvent event = std::move(script_->events_.front());
                script_->events_.pop_front();
                co_return event;
            }
            if (script_->failure_)
                std::rethrow_exception(script_->failure_);
            if (script_->ended_)
                co_return std::nullopt;
            auto wake = std::make_shared<CancellableWake>();
            // Stored before the await so that push, end or fail can find it. The loop then looks
            // again, since the wake does not tell which of them came.
            script_->wake_ = wake;
            const quint64 hook = cancel_.onCancel([wake] { wake->fire(); });
            co_await CancellableWake(*wake);
            cancel_.removeCallback(hook);
        }
    }

private:
    std::shared_ptr<ScriptedCallStream> script_;
    CancellationToken cancel_;
};

// A PhoneCallClient whose answers the test queues ahead or gives while a call waits.
class ScriptedPhoneCallClient : public PhoneCallClient {
public:
    struct Request {
        QString kind; // "detail" or "events"
        QString token;
        QString id;
    };

    // Answers taken in order by the next calls; a call with none queued waits in `pending…`.
    std::deque<Answer<PhoneCallDetail>> details;
    std::deque<Answer<std::shared_ptr<ScriptedCallStream>>> streams;

    // Entries stay here after they are answered, so an index counts the calls that found their
    // queue empty, not all calls.
    std::vector<std::shared_ptr<Pending<PhoneCallDetail>>> pendingDetails;
    std::vector<std::shared_ptr<Pending<std::shared_ptr<ScriptedCallStream>>>> pendingStreams;
    std::vector<Request> requests;
    bool honorCancel = true;

    // A stream that delivers `events` and then ends normally.
    static Answer<std::shared_ptr<ScriptedCallStream>> endingStream(std::vector<PhoneCallEvent> events = {})
    {
        auto stream = std::make_shared<ScriptedCallStream>();
        for (PhoneCallEvent& event : events)
            stream->push(std::move(event));
        stream->end();
        return stream;
    }
    // A stream that delivers `events` and then fails.
    template <typename E>
    static Answer<std::shared_ptr<ScriptedCallStream>> failingStream(E error, std::vector<PhoneCallEvent> events = {})
    {
        auto stream = std::make_shared<ScriptedCallStream>();
        for (PhoneCallEvent& event : events)
            stream->push(std::move(event));
        stream->fail(std::move(error));
        return stream;
    }

    QStringList kinds() const
    {
        QStringList out;
        for (const Request& request : requests)
            out.append(request.kind);
        return out;
    }

    QCoro::Task<PhoneCallDetail> detail(QString token, QString id, CancellationToken cancel) override
    {
        requests.push_back({QStringLiteral("detail"), token, id});
        auto pending = std::make_shared<Pending<PhoneCallDetail>>();
        if (!details.empty()) {
            pending->answer(std::move(details.front()));
            details.pop_front();
        } else {
            pendingDetails.push_back(pending);
        }
        co_return co_await pending->wait(cancel, honorCancel);
    }

    QCoro::Task<std::unique_ptr<PhoneCallEventStream>> events(QString token, QString id,
                                                              CancellationToken cancel) override
    {
        requests.push_back({QStringLiteral("events"), token, id});
        auto pending = std::make_shared<Pending<std::shared_ptr<ScriptedCallStream>>>();
        if (!streams.empty()) {
            pending->answer(std::move(streams.front()));
            streams.pop_front();
        } else {
            pendingStreams.push_back(pending);
        }
        auto script = co_await pending->wait(cancel, honorCancel);
        // The reader keeps the token: cancelling from here on ends the stream like a normal end,
        // while cancelling during the opening throws if honorCancel is on.
        co_return std::make_unique<ScriptedCallStream::Reader>(std::move(script), cancel);
    }
};

} // namespace tessary::test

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
    bool settled() const { return m_answer.has_value(); }
    void answer(Answer<T> value)
    {
        if (settled())
            throw std::logic_error("answered twice");
        m_answer = std::move(value);
        m_wake.fire();
    }
    QCoro::Task<T> wait(CancellationToken cancel, bool honorCancel)
    {
        quint64 hook = 0;
        if (honorCancel) {
            const CancellableWake wake = m_wake;
            hook = cancel.onCancel([wake] { wake.fire(); });
        }
        co_await CancellableWake(m_wake);
        cancel.removeCallback(hook);
        if (!m_answer)
            throw std::runtime_error("cancelled");
        if (auto* error = std::get_if<std::exception_ptr>(&*m_answer))
            std::rethrow_exception(*error);
        co_return std::get<T>(*m_answer);
    }

private:
    std::optional<Answer<T>> m_answer;
    CancellableWake m_wake;
};

// One opened stream: events the test pushes, then a normal end or a failure.
class ScriptedCallStream {
public:
    void push(PhoneCallEvent event)
    {
        m_events.push_back(std::move(event));
        wake();
    }
    void end()
    {
        m_ended = true;
        wake();
    }
    template <typename E>
    void fail(E error)
    {
        m_failure = std::make_exception_ptr(std::move(error));
        wake();
    }
    bool closed() const { return m_closed; }

private:
    friend class ScriptedPhoneCallClient;
    class Reader;

    void wake()
    {
        if (auto current = std::exchange(m_wake, {}))
            current->fire();
    }

    std::deque<PhoneCallEvent> m_events;
    bool m_ended = false;
    bool m_closed = false;
    std::exception_ptr m_failure;
    std::shared_ptr<CancellableWake> m_wake;
};

class ScriptedCallStream::Reader final : public PhoneCallEventStream {
public:
    Reader(std::shared_ptr<ScriptedCallStream> script, CancellationToken cancel)
        : m_script(std::move(script)), m_cancel(std::move(cancel))
    {
    }
    ~Reader() override { m_script->m_closed = true; }

    QCoro::Task<std::optional<PhoneCallEvent>> next() override
    {
        for (;;) {
            if (m_cancel.isCancelled())
                co_return std::nullopt;
            if (!m_script->m_events.empty()) {
                PhoneCallEvent event = std::move(m_script->m_events.front());
                m_script->m_events.pop_front();
                co_return event;
            }
            if (m_script->m_failure)
                std::rethrow_exception(m_script->m_failure);
            if (m_script->m_ended)
                co_return std::nullopt;
            auto wake = std::make_shared<CancellableWake>();
            m_script->m_wake = wake;
            const quint64 hook = m_cancel.onCancel([wake] { wake->fire(); });
            co_await CancellableWake(*wake);
            m_cancel.removeCallback(hook);
        }
    }

private:
    std::shared_ptr<ScriptedCallStream> m_script;
    CancellationToken m_cancel;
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
        co_return std::make_unique<ScriptedCallStream::Reader>(std::move(script), cancel);
    }
};

} // namespace tessary::test

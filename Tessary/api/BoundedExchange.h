#pragma once

#include "Tessary/api/APIClient.h"
#include "Tessary/api/HTTPRequest.h"
#include "Tessary/api/ReplyWait.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/net/APIError.h"

#include <QCoroTask>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The failures of a bounded read: its deadline passed, or the answer grew past its limit.
APIError exchangeTimedOut();
APIError exchangeTooLarge();

// Sends a request on the client's session whose only credentials are its own headers: stored
// cookies are neither sent nor updated. Redirects are not followed (as for every request of the
// client), and the client ends the request if it goes first.
QNetworkReply* sendWithoutCookies(APIClient& api, const HTTPRequest& request);

// One request in flight: the reply, a deadline on its total time, and a cancellation hook
// that aborts it (which wakes any wait on it at once). Members go in reverse order, so the
// hook is taken back and the timer stopped before the reply goes.
class BoundedExchange {
public:
    BoundedExchange(QNetworkReply* reply, std::chrono::milliseconds deadline, CancellationToken cancel)
        : m_reply(reply), m_cancel(std::move(cancel))
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, reply, [this] {
            m_timedOut = true;
            if (!m_reply->isFinished())
                m_reply->abort();
        });
        m_timer.start(deadline);
        m_hook = m_cancel.onCancel([reply = QPointer<QNetworkReply>(reply)] {
            if (reply && !reply->isFinished())
                reply->abort();
        });
    }
    ~BoundedExchange()
    {
        m_cancel.removeCallback(m_hook);
        // Qt reports an error status on its own a moment later; aborting first only makes it
        // complain. Deleting the reply closes its connection just the same.
        if (m_reply && !m_reply->isFinished()
            && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400) {
            m_reply->disconnect();
            m_reply.release()->deleteLater();
        }
    }

    BoundedExchange(const BoundedExchange&) = delete;
    BoundedExchange& operator=(const BoundedExchange&) = delete;

    QNetworkReply* reply() const { return m_reply.get(); }
    bool isCancelled() const { return m_cancel.isCancelled(); }

    // The failure of a transfer that ended without an HTTP answer or broke off.
    APIError transportFailure() const
    {
        if (m_timedOut)
            return exchangeTimedOut();
        if (!m_reply)
            return APIError::networkError(ErrorValue::fromNetworkError(QNetworkReply::OperationCanceledError,
                                                                       QStringLiteral("The request was ended.")));
        return APIError::networkError(ErrorValue::fromNetworkReply(*m_reply));
    }

private:
    ReplyPtr m_reply;
    CancellationToken m_cancel;
    QTimer m_timer;
    bool m_timedOut = false;
    quint64 m_hook = 0;
};

// The head of an answer: only 200 is a success (a redirect is refused like any other status), and a
// 401 first lets the client handle the expired session.
QCoro::Task<> acceptAnswerHead(APIClient& api, const BoundedExchange& exchange, QString token, QString unavailable);

// The events of a stream read off its exchange as they arrive, a bounded chunk at a time. Events completed
// before a failure are delivered first; a body cut off before its end is a failure, never a normal end.
template <typename Event>
class BoundedEventReader {
public:
    // Parses a chunk into the events it completes; throws on a malformed stream.
    using Feed = std::function<void(QByteArrayView, std::vector<Event>&)>;

    BoundedEventReader(std::unique_ptr<BoundedExchange> exchange, Feed feed, qint64 chunkBytes = 64 * 1024)
        : m_exchange(std::move(exchange)), m_feed(std::move(feed)), m_chunkBytes(chunkBytes)
    {
    }

    QCoro::Task<std::optional<Event>> next()
    {
        QNetworkReply* reply = m_exchange->reply();
        for (;;) {
            if (m_exchange->isCancelled())
                co_return std::nullopt;
            if (!m_events.empty()) {
                Event event = std::move(m_events.front());
                m_events.pop_front();
                co_return event;
            }
            if (m_failure)
                std::rethrow_exception(m_failure);
            if (m_ended)
                co_return std::nullopt;

            co_await ReplyWait(reply, ReplyWait::Until::dataOrEnd);
            const QByteArray chunk = reply->isOpen() ? reply->read(m_chunkBytes) : QByteArray();
            if (!chunk.isEmpty()) {
                std::vector<Event> completed;
                try {
                    m_feed(QByteArrayView(chunk), completed);
                } catch (...) {
                    m_failure = std::current_exception();
                    reply->abort();
                }
                for (Event& event : completed)
                    m_events.push_back(std::move(event));
            } else if (reply->isFinished()) {
                if (reply->error() == QNetworkReply::NoError)
                    m_ended = true;
                else
                    m_failure = std::make_exception_ptr(m_exchange->transportFailure());
            }
        }
    }

private:
    std::unique_ptr<BoundedExchange> m_exchange;
    Feed m_feed;
    qint64 m_chunkBytes;
    std::deque<Event> m_events;
    std::exception_ptr m_failure;
    bool m_ended = false;
};

} // namespace tessary

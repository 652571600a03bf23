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
        : reply_(reply), cancel_(std::move(cancel))
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, reply, [this] {
            timedOut_ = true;
            if (!reply_->isFinished())
                reply_->abort();
        });
        timer_.start(deadline);
        hook_ = cancel_.onCancel([reply = QPointer<QNetworkReply>(reply)] {
            if (reply && !reply->isFinished())
                reply->abort();
        });
    }
    ~BoundedExchange()
    {
        cancel_.removeCallback(hook_);
        // Qt reports an error status on its own a moment later; aborting first only makes it
        // complain. Deleting the reply closes its connection just the same.
        if (reply_ && !reply_->isFinished()
            && reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400) {
            reply_->disconnect();
            reply_.release()->deleteLater();
        }
    }

    BoundedExchange(const BoundedExchange&) = delete;
    BoundedExchange& operator=(const BoundedExchange&) = delete;

    QNetworkReply* reply() const { return reply_.get(); }
    bool isCancelled() const { return cancel_.isCancelled(); }

    // The failure of a transfer that ended without an HTTP answer or broke off.
    APIError transportFailure() const
    {
        if (timedOut_)
            return exchangeTimedOut();
        if (!reply_)
            return APIError::networkError(ErrorValue::fromNetworkError(QNetworkReply::OperationCanceledError,
                                                                       QStringLiteral("The request was ended.")));
        return APIError::networkError(ErrorValue::fromNetworkReply(*reply_));
    }

private:
    ReplyPtr reply_;
    CancellationToken cancel_;
    QTimer timer_;
    bool timedOut_ = false;
    quint64 hook_ = 0;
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
        : exchange_(std::move(exchange)), feed_(std::move(feed)), chunkBytes_(chunkBytes)
    {
    }

    QCoro::Task<std::optional<Event>> next()
    {
        QNetworkReply* reply = exchange_->reply();
        for (;;) {
            if (exchange_->isCancelled())
                co_return std::nullopt;
            if (!events_.empty()) {
                Event event = std::move(events_.front());
                events_.pop_front();
                co_return event;
            }
            if (failure_)
                std::rethrow_exception(failure_);
            if (ended_)
                co_return std::nullopt;

            co_await ReplyWait(reply, ReplyWait::Until::dataOrEnd);
            const QByteArray chunk = reply->isOpen() ? reply->read(chunkBytes_) : QByteArray();
            if (!chunk.isEmpty()) {
                std::vector<Event> completed;
                try {
                    feed_(QByteArrayView(chunk), completed);
                } catch (...) {
                    failure_ = std::current_exception();
                    reply->abort();
                }
                for (Event& event : completed)
                    events_.push_back(std::move(event));
            } else if (reply->isFinished()) {
                if (reply->error() == QNetworkReply::NoError)
                    ended_ = true;
                else
                    failure_ = std::make_exception_ptr(exchange_->transportFailure());
            }
        }
    }

private:
    std::unique_ptr<BoundedExchange> exchange_;
    Feed feed_;
    qint64 chunkBytes_;
    std::deque<Event> events_;
    std::exception_ptr failure_;
    bool ended_ = false;
};

} // namespace tessary

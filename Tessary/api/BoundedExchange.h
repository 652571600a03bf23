#pragma once

#include "Tessary/api/APIClient.h"
#include "Tessary/api/HTTPRequest.h"
#include "Tessary/api/ReplyWait.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/net/APIError.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <chrono>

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
        : m_reply(reply)
        , m_cancel(std::move(cancel))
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

} // namespace tessary

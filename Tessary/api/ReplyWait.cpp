/*
 * Suspends a coroutine on a QNetworkReply until its head, some data or its end has arrived, and
 * disposes of replies. await_ready skips the suspension when the condition already holds;
 * otherwise await_suspend connects the signals that resume the handle.
 */
#include "Tessary/api/ReplyWait.h"

namespace tessary {

void ReplyDeleter::operator()(QNetworkReply* reply) const
{
    if (!reply) {
        return;
    }
    if (!reply->isFinished()) {
        // abort() emits finished synchronously; nobody of ours listens any more.
        reply->abort();
    }
    reply->deleteLater();
}

ReplyWait::~ReplyWait()
{
    QObject::disconnect(m_first);
    QObject::disconnect(m_second);
}

bool ReplyWait::await_ready() const
{
    if (m_reply->isFinished()) {
        return true;
    }
    switch (m_until) {
    case Until::head:
        return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    case Until::dataOrEnd:
        return m_reply->bytesAvailable() > 0;
    case Until::end:
        return false;
    }
    return false;
}

void ReplyWait::await_suspend(std::coroutine_handle<> handle)
{
    auto resume = [this, handle]() {
        // Both connections go before the resume: a later signal, such as finished after readyRead,
        // would resume the handle a second time, and the resumed coroutine may already have
        // destroyed this object.
        QObject::disconnect(m_first);
        QObject::disconnect(m_second);
        handle.resume();
    };
    m_first = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, resume);
    if (m_until == Until::head) {
        m_second = QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, resume);
    } else if (m_until == Until::dataOrEnd) {
        m_second = QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, resume);
    }
}

void ReplyWait::await_resume() {}

} // namespace tessary

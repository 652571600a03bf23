#include "TessaryCore/net/ReplyWait.h"

#include "TessaryCore/base/WorkerPool.h"
#include "TessaryCore/net/APIError.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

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

void abortReplies(QNetworkAccessManager& manager)
{
    const QList<QNetworkReply*> replies = manager.findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
    QList<QPointer<QNetworkReply>> held(replies.begin(), replies.end());
    for (const QPointer<QNetworkReply>& reply : held) {
        if (reply && !reply->isFinished())
            reply->abort();
    }
}

ReplyWait::~ReplyWait()
{
    QObject::disconnect(first_);
    QObject::disconnect(second_);
}

bool ReplyWait::await_ready() const
{
    if (reply_->isFinished()) {
        return true;
    }
    switch (until_) {
    case Until::head: return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    case Until::dataOrEnd: return reply_->bytesAvailable() > 0;
    case Until::end: return false;
    }
    return false;
}

void ReplyWait::await_suspend(std::coroutine_handle<> handle)
{
    auto resume = [this, handle]() {
        QObject::disconnect(first_);
        QObject::disconnect(second_);
        handle.resume();
    };
    first_ = QObject::connect(reply_, &QNetworkReply::finished, reply_, resume);
    if (until_ == Until::head) {
        second_ = QObject::connect(reply_, &QNetworkReply::metaDataChanged, reply_, resume);
    } else if (until_ == Until::dataOrEnd) {
        second_ = QObject::connect(reply_, &QNetworkReply::readyRead, reply_, resume);
    }
}

void ReplyWait::await_resume() { }

namespace {

// Qt also sets an error for answers whose status is 4xx or 5xx; only these codes say the
// transfer itself went wrong.
bool isTransferError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code > 0 && code < 200 && error != QNetworkReply::ProxyAuthenticationRequiredError)
           || error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

APIError tooLarge(qint64 maxBytes)
{
    return APIError::networkError(ErrorValue::fromNetworkError(
        QNetworkReply::UnknownContentError,
        QStringLiteral("The answer is larger than the %1 bytes allowed for it.").arg(maxBytes)));
}

// Past this a growing body takes the room of its cap at once: room not yet written costs no memory,
// and the body is never copied again as it grows. Copying megabytes into fresh pages takes
// milliseconds, and the replies of a page of pictures grow in the same turns of the window's loop.
constexpr qsizetype wholeRoomBytes = 1024 * 1024;

// Giving megabytes of pages back to the system takes milliseconds too: the large body that a failed
// read leaves behind is let go on a thread of its own, which ends when it has nothing to do. Its
// priority stays the window's own: a lower one could leave it holding the allocator's locks while the
// window waits on them. What waits there is bounded; past the bound a body goes where it is dropped.
constexpr qint64 releasingBytesBound = 128LL * 1024 * 1024;

QThreadPool& releaseThread()
{
    static QThreadPool* pool = newWorkerPool(QStringLiteral("released-bodies"), 1, 2000);
    return *pool;
}

std::atomic<qint64> releasingBytes{0};

// Lets go of what a read leaves in its body when it ends without handing the body over.
struct BodyRelease {
    QByteArray& body;
    ~BodyRelease()
    {
        const qint64 bytes = body.capacity();
        if (bytes < wholeRoomBytes)
            return;
        if (releasingBytes.fetch_add(bytes) + bytes > releasingBytesBound) {
            releasingBytes -= bytes;
            return;
        }
        releaseThread().start([released = std::move(body), bytes]() mutable {
            released = QByteArray();
            releasingBytes -= bytes;
        });
    }
};

} // namespace

void limitReadBuffer(QNetworkReply* reply, qint64 bytes)
{
    reply->setReadBufferSize(bytes);
    // Given again after the start queued by the reply itself, and once its upload is under way
    // (a streamed body is read whole before the start); both come before any answer byte.
    QMetaObject::invokeMethod(
        reply, [reply, bytes] { reply->setReadBufferSize(bytes); }, Qt::QueuedConnection);
    auto uploading = std::make_shared<QMetaObject::Connection>();
    *uploading = QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [reply, bytes, uploading] {
        QObject::disconnect(*uploading);
        reply->setReadBufferSize(bytes);
    });
}

QCoro::Task<> awaitHead(QNetworkReply* reply, std::chrono::milliseconds deadline)
{
    if (ReplyWait(reply, ReplyWait::Until::head).await_ready())
        co_return;
    // Posted for the same reason as in readWholeReply.
    bool expired = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&expired, reply] {
        expired = true;
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    timer.start(deadline);
    co_await ReplyWait(reply, ReplyWait::Until::head);
    if (expired && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        reply->abort();
        throw APIError::networkError(ErrorValue::fromNetworkError(
            QNetworkReply::TimeoutError,
            QStringLiteral("The answer's head took longer than %1 ms.").arg(deadline.count())));
    }
}

QCoro::Task<QByteArray> readWholeReply(QNetworkReply* reply, ReadLimits limits)
{
    // Back-pressure: the transfer stops while this much waits unread, so every byte is counted
    // against the cap before much more arrives.
    const qint64 buffer = std::min(replyReadBufferBytes, limits.maxBytes + 1);
    if (reply->readBufferSize() == 0 || reply->readBufferSize() > buffer)
        limitReadBuffer(reply, buffer);
    // The abort is posted: aborting from the timer's own signal would resume this coroutine,
    // and possibly end it and its timer, while the timer is still emitting.
    bool expired = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&expired, reply] {
        expired = true;
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    deadline.start(limits.deadline);

    QByteArray body;
    const BodyRelease release{body};
    for (;;) {
        co_await ReplyWait(reply, ReplyWait::Until::dataOrEnd);
        if (expired && !(reply->isFinished() && reply->error() == QNetworkReply::NoError)) {
            reply->abort();
            throw APIError::networkError(ErrorValue::fromNetworkError(
                QNetworkReply::TimeoutError,
                QStringLiteral("The answer took longer than %1 ms.").arg(limits.deadline.count())));
        }
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid() && declared.toLongLong() > limits.maxBytes) {
            reply->abort();
            throw tooLarge(limits.maxBytes);
        }
        const qint64 available = reply->bytesAvailable();
        if (available > 0) {
            if (body.size() + available > limits.maxBytes) {
                reply->abort();
                throw tooLarge(limits.maxBytes);
            }
            // Read straight into the body: no copy of each chunk on its way.
            const qsizetype at = body.size();
            const qsizetype needed = at + available;
            if (body.capacity() < needed) {
                qsizetype room = std::max<qsizetype>(2 * body.capacity(), needed);
                if (room > wholeRoomBytes)
                    room = std::max<qsizetype>(needed, limits.maxBytes);
                body.reserve(room);
            }
            body.resize(needed);
            const qint64 got = reply->read(body.data() + at, available);
            body.resize(at + std::max<qint64>(got, 0));
            continue;
        }
        if (reply->isFinished())
            break;
    }
    if (isTransferError(reply->error()))
        throw APIError::networkError(ErrorValue::fromNetworkReply(*reply));
    // Qt 6.4 can end a body at a closed connection without an error, as if no length had been
    // given; a declared length tells the difference (a chunked body carries none).
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (declared.isValid() && body.size() < declared.toLongLong() && status != 204 && status != 304) {
        throw APIError::networkError(ErrorValue::fromNetworkError(
            QNetworkReply::RemoteHostClosedError,
            QStringLiteral("The connection closed after %1 of %2 bytes.").arg(body.size()).arg(declared.toLongLong())));
    }
    // Gives back, in place, the room the body did not fill.
    if (body.capacity() > wholeRoomBytes)
        body.squeeze();
    co_return std::move(body);
}

bool isAnswerTooLarge(const APIError& error)
{
    const ErrorValue* cause = error.underlying();
    return error.kind() == APIError::Kind::networkError && cause
           && cause->domain == QLatin1String(ErrorValue::networkDomain)
           && cause->code == qint64(QNetworkReply::UnknownContentError);
}

} // namespace tessary

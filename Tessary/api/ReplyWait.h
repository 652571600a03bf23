#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QNetworkReply>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <memory>

namespace tessary {

// Deletes a reply safely at any point: our own connections are gone first, an unfinished
// transfer is aborted (closing its connection), and deletion waits for the event loop.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const;
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Awaits a moment of a reply's life: its response head, more data, or its end. Ready at once
// when that moment has already passed. Its connections end with it, so a coroutine destroyed
// while waiting leaves nothing behind that could resume it.
class ReplyWait {
public:
    enum class Until { head, dataOrEnd, end };

    ReplyWait(QNetworkReply* reply, Until until) : m_reply(reply), m_until(until) {}
    ReplyWait(ReplyWait&&) = default;
    ReplyWait& operator=(ReplyWait&&) = delete;
    ~ReplyWait();

    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume();

private:
    QNetworkReply* m_reply;
    Until m_until;
    QMetaObject::Connection m_first;
    QMetaObject::Connection m_second;
};

// Bounds of one answer read whole into memory.
struct ReadLimits {
    qint64 maxBytes;
    std::chrono::milliseconds deadline; // from the call to the last byte
};

// Reads a reply to its end and returns its body. Throws APIError::networkError when the
// transfer fails or is cut short (also after its head has arrived: a short body is never
// data), when the deadline passes, or when the body would outgrow maxBytes; the last two
// abort the transfer. An answer that arrives whole with an HTTP error status is returned.
QCoro::Task<QByteArray> readWholeReply(QNetworkReply* reply, ReadLimits limits);

} // namespace tessary

#pragma once

#include <QMetaObject>
#include <QNetworkReply>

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

} // namespace tessary

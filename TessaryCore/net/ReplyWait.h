#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <memory>
#include <utility>

class QNetworkAccessManager;

namespace tessary {

class APIError;

// Deletes a reply safely at any point: our own connections are gone first, an unfinished
// transfer is aborted (closing its connection), and deletion waits for the event loop.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const;
};

// Owns a reply until it ends. A network manager deletes its replies when it goes itself; the
// owner then holds nothing rather than a dangling pointer.
class ReplyPtr {
public:
    explicit ReplyPtr(QNetworkReply* reply = nullptr) : reply_(reply) { }
    ~ReplyPtr() { ReplyDeleter()(reply_.data()); }
    ReplyPtr(const ReplyPtr&) = delete;
    ReplyPtr& operator=(const ReplyPtr&) = delete;

    QNetworkReply* get() const { return reply_.data(); }
    QNetworkReply* operator->() const { return reply_.data(); }
    QNetworkReply& operator*() const { return *reply_; }
    explicit operator bool() const { return !reply_.isNull(); }
    // Gives the reply up without deleting it.
    QNetworkReply* release() { return std::exchange(reply_, nullptr).data(); }

private:
    QPointer<QNetworkReply> reply_;
};

// Ends every unfinished reply of a network manager that is about to go, so whoever waits on one
// resumes with a failure instead of waiting on a deleted reply for ever.
void abortReplies(QNetworkAccessManager& manager);

// Awaits a moment of a reply's life: its response head, more data, or its end. Ready at once
// when that moment has already passed. Its connections end with it, so a coroutine destroyed
// while waiting leaves nothing behind that could resume it.
class ReplyWait {
public:
    enum class Until { head, dataOrEnd, end };

    ReplyWait(QNetworkReply* reply, Until until) : reply_(reply), until_(until) { }
    ReplyWait(ReplyWait&&) = default;
    ReplyWait& operator=(ReplyWait&&) = delete;
    ~ReplyWait();

    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume();

private:
    QNetworkReply* reply_;
    Until until_;
    QMetaObject::Connection first_;
    QMetaObject::Connection second_;
};

// Bounds of one answer read whole into memory.
struct ReadLimits {
    qint64 maxBytes;
    std::chrono::milliseconds deadline; // from the call to the last byte
};

// Waits for the head of a reply, at most `deadline`: a head that has not ended by then (a server
// that sends headers for ever) aborts the transfer and throws APIError::networkError (timed out).
// A reply that ends without a head returns; the caller reads its error.
QCoro::Task<> awaitHead(QNetworkReply* reply, std::chrono::milliseconds deadline);

// What a reader lets the network layer hold for it: beyond this the transfer waits until the
// reader takes some, so an answer is counted against its cap as it arrives.
inline constexpr qint64 replyReadBufferBytes = 256 * 1024;

// Sets the reply's read buffer so that it holds. Qt passes the size to its HTTP thread only once
// the request has started, and a request with a body starts on a later turn of the event loop; a
// size set before that is lost and the answer then arrives without back-pressure.
void limitReadBuffer(QNetworkReply* reply, qint64 bytes);

// Reads a reply to its end and returns its body. Throws APIError::networkError when the
// transfer fails or is cut short (also after its head has arrived: a short body is never
// data), when the deadline passes, or when the body would outgrow maxBytes; the last two
// abort the transfer. An answer that arrives whole with an HTTP error status is returned.
QCoro::Task<QByteArray> readWholeReply(QNetworkReply* reply, ReadLimits limits);

// Whether a read failed because the answer outgrew its cap, told by the failure's kind (a transport
// error of unknown content, which no transfer of its own reports) rather than by its words.
bool isAnswerTooLarge(const APIError& error);

} // namespace tessary

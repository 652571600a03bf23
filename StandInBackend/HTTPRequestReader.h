#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

#include <functional>

namespace tessary::standin {

// One request as read off the wire.
struct RawRequest {
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// Reads HTTP/1.1 requests out of the bytes a client sends, one at a time, with no socket and no
// clock of its own: ambiguous framing and a missing or doubled Host are refused with 400, heads
// and trailers over the head limit with 431, bodies over the body limit with 413, and a body its
// owner will not hold (`hold` says no) with 503. After a request that asks to close (or any
// HTTP/1.0 request) nothing more is read.
class HTTPRequestReader {
public:
    struct Limits {
        qsizetype maxHeadBytes = 64 * 1024;
        qsizetype maxBodyBytes = 64 * 1024 * 1024;
    };
    enum class Stage { head, body, closing };
    enum class Progress { needMore, request, refused };
    struct Refusal {
        int status = 0;
        QByteArray reason;
    };
    // Whether `bytes` more of the body being read may be held in memory.
    using Hold = std::function<bool(qsizetype bytes)>;

    explicit HTTPRequestReader(Limits limits) : limits_(limits) { }

    void append(QByteArrayView bytes) { buffer_.append(bytes); }
    // Reads as far as the bytes go: a whole request (takeRequest), a refusal (after which the
    // reader takes nothing more), or the need for more bytes.
    Progress next(const Hold& hold);
    RawRequest takeRequest();

    Stage stage() const;
    bool refused() const { return refused_; }
    const Refusal& refusal() const { return refusal_; }
    // The request just taken closes the connection once answered.
    bool closesAfterRequest() const { return closeAfterRequest_; }
    // Bytes waiting to be read.
    qsizetype buffered() const { return buffer_.size(); }

private:
    enum class Part { head, body, chunkSize, chunkData, chunkEnd, trailer, closing };

    bool readHead();
    bool readBody(const Hold& hold);
    // Takes what is there of the body or chunk being read; true once it is whole.
    bool takeBody(const Hold& hold);
    bool readChunkSize();
    bool readChunkData(const Hold& hold);
    bool readChunkEnd();
    bool readTrailer();
    void finish();
    void refuse(int status, const QByteArray& reason);

    Limits limits_;
    QByteArray buffer_;
    Part part_ = Part::head;
    RawRequest request_;
    bool complete_ = false;
    qint64 remaining_ = 0; // body or chunk bytes still to come, or trailer bytes read
    bool closeAfterRequest_ = false;
    bool refused_ = false;
    Refusal refusal_;
};

} // namespace tessary::standin

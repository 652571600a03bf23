/*
 * Drives one dictation over a WebSocket through the stages connecting, waitingReady, streaming,
 * finishing and done. Chunks from send() hop to the object's thread and collect in `queue_`;
 * flush() empties it once the service has answered ready, and sends the finish message after the
 * last chunk when finish() was asked. fail() and succeed() both end in `result_`, where the first
 * outcome stands and which finish() awaits. `closed_` and `waiting_` are atomic because send()
 * uses them on the caller's thread.
 */
#include "Tessary/features/dictation/QuilletDictationStream.h"

#include "TessaryCore/base/UuidText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>

namespace tessary {

namespace {

// Ends a stream for reasons on the connection's side: no socket, a timeout, a disconnect, a cancel
// or destruction. Problems told by the service travel as QuilletProblem instead.
struct StreamFailed : std::runtime_error {
    StreamFailed() : std::runtime_error("the dictation stream ended") { }
};

} // namespace

QUrl QuilletDictationStream::streamURL(const QUrl& serviceBaseURL)
{
    QUrl url = serviceBaseURL;
    QString path = url.path();
    // Paths `/base` and `/base/` both give `/base/api/v1/quillet/dictations/stream`; an empty path
    // gives the same without `/base`.
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + QStringLiteral("api/v1/quillet/dictations/stream"));
    url.setScheme(url.scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"));
    return url;
}

QuilletDictationStream::QuilletDictationStream(QUrl url, QString token, QUuid id, std::optional<DictationStyle> style,
                                               Timing timing)
    : id_(id), style_(std::move(style)), timing_(timing)
{
    if (WebSocketPart* part = WebSocketPart::shared())
        socket_ = part->client(maxServerMessageBytes);
    if (!socket_) {
        // The result has already failed when the constructor returns; finish() then reports it
        // without starting its timer.
        fail(std::make_exception_ptr(StreamFailed()), 1001);
        return;
    }
    socket_->setEvents({
        .connected = [this] { onConnected(); },
        .message = [this](const QByteArray& bytes) { onMessage(bytes); },
        .disconnected = [this] { fail(std::make_exception_ptr(StreamFailed()), 1000); },
    });
    readyTimer_.setSingleShot(true);
    connect(&readyTimer_, &QTimer::timeout, this, [this] { fail(std::make_exception_ptr(StreamFailed()), 1001); });
    finishTimer_.setSingleShot(true);
    connect(&finishTimer_, &QTimer::timeout, this, [this] { fail(std::make_exception_ptr(StreamFailed()), 1001); });

    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(60000);
    readyTimer_.start(timing_.ready);
    socket_->open(request);
}

QuilletDictationStream::~QuilletDictationStream()
{
    if (!result_.isDone()) {
        closed_ = true;
        closeSocket(1001);
        result_.fail(std::make_exception_ptr(StreamFailed()));
    }
}

void QuilletDictationStream::closeSocket(int closeCode)
{
    if (!socket_)
        return;
    // Handlers go first: a disconnect reported by close() would otherwise enter fail() again
    // before `result_` is done.
    socket_->setEvents({});
    socket_->close(closeCode);
}

void QuilletDictationStream::onConnected()
{
    if (stage_ != Stage::connecting)
        return;
    QJsonObject start{{"id", uuidUpper(id_)}};
    if (style_) {
        start.insert("style", style_->wireValue());
        if (style_->instructions())
            start.insert("style_instructions", *style_->instructions());
    }
    stage_ = Stage::waitingReady;
    socket_->sendText(QString::fromUtf8(QJsonDocument(start).toJson(QJsonDocument::Compact)));
}

void QuilletDictationStream::onMessage(const QByteArray& bytes)
{
    if (stage_ != Stage::waitingReady && stage_ != Stage::finishing) {
        // Nothing may arrive while audio streams.
        fail(std::make_exception_ptr(QuilletProblem(QuilletAPIProblem::unavailable)), 1000);
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        fail(std::make_exception_ptr(QuilletProblem(QuilletAPIProblem::unavailable)), 1000);
        return;
    }
    const QJsonObject object = document.object();
    const QString type = object.value("type").toString();
    if (type == u"error") {
        const QJsonValue status = object.value("status");
        // A missing status, or one sent as text such as "401", becomes 0 and so counts as
        // unavailable.
        const int code = status.isDouble() ? status.toInt() : 0;
        const QuilletAPIProblem problem = code == 401   ? QuilletAPIProblem::signedOut
                                          : code == 403 ? QuilletAPIProblem::access
                                                        : QuilletAPIProblem::unavailable;
        fail(std::make_exception_ptr(QuilletProblem(problem)), 1000);
        return;
    }
    if (stage_ == Stage::waitingReady) {
        if (type != u"ready") {
            fail(std::make_exception_ptr(QuilletProblem(QuilletAPIProblem::unavailable)), 1000);
            return;
        }
        readyTimer_.stop();
        stage_ = Stage::streaming;
        // Sends what was spoken before the service was ready, and the finish message too if
        // finish() came that early.
        flush();
        return;
    }
    const auto id = parseUuid(object.value("id").toString());
    if (type != u"completed" || !id || *id != id_) {
        fail(std::make_exception_ptr(QuilletProblem(QuilletAPIProblem::unavailable)), 1000);
        return;
    }
    try {
        succeed(json::decode<QuilletTranscription>(QJsonValue(object)));
    } catch (...) {
        fail(std::current_exception(), 1000);
    }
}

void QuilletDictationStream::send(const QByteArray& chunk)
{
    if (closed_)
        return;
    // fetch_add returns the count before this chunk: with 63 waiting the chunk is the 64th and
    // passes, with 64 waiting it cancels the stream. flush() lowers the count as chunks go out.
    if (chunk.isEmpty() || waiting_.fetch_add(1) >= queueLimit) {
        QMetaObject::invokeMethod(
            this, [this] { cancel(); }, Qt::QueuedConnection);
        // Set here as well as in cancel(), so further chunks are refused before the queued cancel
        // has run.
        closed_ = true;
        return;
    }
    QPointer<QuilletDictationStream> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, chunk] {
            if (self)
                self->enqueue(chunk);
        },
        Qt::AutoConnection);
}

void QuilletDictationStream::enqueue(const QByteArray& chunk)
{
    // A chunk that gets here after finish() is dropped, since the finish message must stay the
    // last one sent.
    if (result_.isDone() || finishAsked_)
        return;
    queue_.push_back(chunk);
    flush();
}

void QuilletDictationStream::flush()
{
    if (stage_ != Stage::streaming)
        return;
    while (!queue_.empty()) {
        socket_->sendBinary(queue_.front());
        queue_.pop_front();
        --waiting_;
    }
    if (finishAsked_) {
        stage_ = Stage::finishing;
        socket_->sendText(QStringLiteral("{\"type\":\"finish\"}"));
    }
}

QCoro::Task<QuilletTranscription> QuilletDictationStream::finish()
{
    // A second call neither restarts the timer nor sends another finish message; it awaits the
    // same result.
    if (!finishAsked_ && !result_.isDone()) {
        finishAsked_ = true;
        finishTimer_.start(timing_.finish);
        flush();
    }
    co_return co_await result_;
}

void QuilletDictationStream::cancel()
{
    closed_ = true;
    fail(std::make_exception_ptr(StreamFailed()), 1001);
}

void QuilletDictationStream::fail(std::exception_ptr error, int closeCode)
{
    if (result_.isDone())
        return;
    closed_ = true;
    // Stage, timers and queue are settled before the result is, so code resumed by `result_` finds
    // the stream ended.
    stage_ = Stage::done;
    readyTimer_.stop();
    finishTimer_.stop();
    queue_.clear();
    closeSocket(closeCode);
    result_.fail(error);
}

void QuilletDictationStream::succeed(QuilletTranscription transcription)
{
    if (result_.isDone())
        return;
    closed_ = true;
    stage_ = Stage::done;
    // The ready timer was stopped when "ready" arrived, which has to happen before a success.
    finishTimer_.stop();
    closeSocket(1000);
    result_.resolve(std::move(transcription));
}

} // namespace tessary

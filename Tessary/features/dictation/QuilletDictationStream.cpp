#include "Tessary/features/dictation/QuilletDictationStream.h"

#include "TessaryCore/base/UuidText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>

namespace tessary {

namespace {

struct StreamFailed : std::runtime_error {
    StreamFailed() : std::runtime_error("the dictation stream ended") { }
};

} // namespace

QUrl QuilletDictationStream::streamURL(const QUrl& serviceBaseURL)
{
    QUrl url = serviceBaseURL;
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + QStringLiteral("api/v1/quillet/dictations/stream"));
    url.setScheme(url.scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"));
    return url;
}

QuilletDictationStream::QuilletDictationStream(QUrl url, QString token, QUuid id, std::optional<DictationStyle> style,
                                               Timing timing)
    : m_id(id), m_style(std::move(style)), m_timing(timing)
{
    if (WebSocketPart* part = WebSocketPart::shared())
        m_socket = part->client(maxServerMessageBytes);
    if (!m_socket) {
        fail(std::make_exception_ptr(StreamFailed()), 1001);
        return;
    }
    m_socket->setEvents({
        .connected = [this] { onConnected(); },
        .message = [this](const QByteArray& bytes) { onMessage(bytes); },
        .disconnected = [this] { fail(std::make_exception_ptr(StreamFailed()), 1000); },
    });
    m_readyTimer.setSingleShot(true);
    connect(&m_readyTimer, &QTimer::timeout, this, [this] { fail(std::make_exception_ptr(StreamFailed()), 1001); });
    m_finishTimer.setSingleShot(true);
    connect(&m_finishTimer, &QTimer::timeout, this, [this] { fail(std::make_exception_ptr(StreamFailed()), 1001); });

    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(60000);
    m_readyTimer.start(m_timing.ready);
    m_socket->open(request);
}

QuilletDictationStream::~QuilletDictationStream()
{
    if (!m_result.isDone()) {
        m_closed = true;
        closeSocket(1001);
        m_result.fail(std::make_exception_ptr(StreamFailed()));
    }
}

void QuilletDictationStream::closeSocket(int closeCode)
{
    if (!m_socket)
        return;
    m_socket->setEvents({});
    m_socket->close(closeCode);
}

void QuilletDictationStream::onConnected()
{
    if (m_stage != Stage::connecting)
        return;
    QJsonObject start{{"id", uuidUpper(m_id)}};
    if (m_style) {
        start.insert("style", m_style->wireValue());
        if (m_style->instructions())
            start.insert("style_instructions", *m_style->instructions());
    }
    m_stage = Stage::waitingReady;
    m_socket->sendText(QString::fromUtf8(QJsonDocument(start).toJson(QJsonDocument::Compact)));
}

void QuilletDictationStream::onMessage(const QByteArray& bytes)
{
    if (m_stage != Stage::waitingReady && m_stage != Stage::finishing) {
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
        const int code = status.isDouble() ? status.toInt() : 0;
        const QuilletAPIProblem problem = code == 401   ? QuilletAPIProblem::signedOut
                                          : code == 403 ? QuilletAPIProblem::access
                                                        : QuilletAPIProblem::unavailable;
        fail(std::make_exception_ptr(QuilletProblem(problem)), 1000);
        return;
    }
    if (m_stage == Stage::waitingReady) {
        if (type != u"ready") {
            fail(std::make_exception_ptr(QuilletProblem(QuilletAPIProblem::unavailable)), 1000);
            return;
        }
        m_readyTimer.stop();
        m_stage = Stage::streaming;
        flush();
        return;
    }
    const auto id = parseUuid(object.value("id").toString());
    if (type != u"completed" || !id || *id != m_id) {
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
    if (m_closed)
        return;
    if (chunk.isEmpty() || m_waiting.fetch_add(1) >= queueLimit) {
        QMetaObject::invokeMethod(
            this, [this] { cancel(); }, Qt::QueuedConnection);
        m_closed = true;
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
    if (m_result.isDone() || m_finishAsked)
        return;
    m_queue.push_back(chunk);
    flush();
}

void QuilletDictationStream::flush()
{
    if (m_stage != Stage::streaming)
        return;
    while (!m_queue.empty()) {
        m_socket->sendBinary(m_queue.front());
        m_queue.pop_front();
        --m_waiting;
    }
    if (m_finishAsked) {
        m_stage = Stage::finishing;
        m_socket->sendText(QStringLiteral("{\"type\":\"finish\"}"));
    }
}

QCoro::Task<QuilletTranscription> QuilletDictationStream::finish()
{
    if (!m_finishAsked && !m_result.isDone()) {
        m_finishAsked = true;
        m_finishTimer.start(m_timing.finish);
        flush();
    }
    co_return co_await m_result;
}

void QuilletDictationStream::cancel()
{
    m_closed = true;
    fail(std::make_exception_ptr(StreamFailed()), 1001);
}

void QuilletDictationStream::fail(std::exception_ptr error, int closeCode)
{
    if (m_result.isDone())
        return;
    m_closed = true;
    m_stage = Stage::done;
    m_readyTimer.stop();
    m_finishTimer.stop();
    m_queue.clear();
    closeSocket(closeCode);
    m_result.fail(error);
}

void QuilletDictationStream::succeed(QuilletTranscription transcription)
{
    if (m_result.isDone())
        return;
    m_closed = true;
    m_stage = Stage::done;
    m_finishTimer.stop();
    closeSocket(1000);
    m_result.resolve(std::move(transcription));
}

} // namespace tessary

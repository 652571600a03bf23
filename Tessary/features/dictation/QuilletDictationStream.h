#pragma once

#include "TessaryCore/base/Completion.h"
#include "Tessary/platform/WebSocketPart.h"
#include "TessaryCore/dictation/QuilletAudioCapture.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>

namespace tessary {

struct QuilletDictationStreamTiming {
    std::chrono::milliseconds ready{8000}; // from opening to "ready"
    std::chrono::milliseconds finish{18000}; // from finish() to "completed"
};

// One dictation transcribed while it is spoken, over the service's WebSocket: the start message,
// "ready", the PCM chunks as binary messages, the finish message and "completed". The bearer
// travels on the handshake. At most 64 chunks wait for the socket; one more, or an empty chunk,
// cancels the stream rather than lose audio from the middle. Server messages are capped in size
// and must name this dictation. Lives on the main thread; `send` may be called from any thread.

class QuilletDictationStream : public QObject, public DictationStreaming {
    Q_OBJECT
public:
    using Timing = QuilletDictationStreamTiming;
    static constexpr int queueLimit = 64;
    static constexpr qint64 maxServerMessageBytes = 64 * 1024;

    // The stream URL of a service base URL: ".../api/v1/quillet/dictations/stream" on ws or wss.
    static QUrl streamURL(const QUrl& serviceBaseURL);

    QuilletDictationStream(QUrl url, QString token, QUuid id, std::optional<DictationStyle> style, Timing timing = {});
    ~QuilletDictationStream() override;

    void send(const QByteArray& chunk) override;
    QCoro::Task<QuilletTranscription> finish() override;
    void cancel() override;

    // Whether the stream ended (for tests).
    bool ended() const { return result_.isDone(); }

private:
    enum class Stage { connecting, waitingReady, streaming, finishing, done };
    void onConnected();
    void onMessage(const QByteArray& bytes);
    void enqueue(const QByteArray& chunk);
    void flush();
    void fail(std::exception_ptr error, int closeCode);
    void succeed(QuilletTranscription transcription);

    void closeSocket(int closeCode);

    // None when Qt WebSockets could not be loaded: the stream has failed already.
    std::unique_ptr<WebSocketClient> socket_;
    QUuid id_;
    std::optional<DictationStyle> style_;
    Timing timing_;
    Stage stage_ = Stage::connecting;
    bool finishAsked_ = false;
    std::deque<QByteArray> queue_;
    std::atomic<int> waiting_{0};
    std::atomic<bool> closed_{false};
    QTimer readyTimer_;
    QTimer finishTimer_;
    Completion<QuilletTranscription> result_;
};

} // namespace tessary

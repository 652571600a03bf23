#pragma once

#include <QByteArray>
#include <QString>

#include "TessaryCore/dictation/QuilletService.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace tessary {

// The microphone of keyboard dictation: warmed ahead of a recording, then per dictation an AAC
// recording file plus 16-bit 24 kHz mono PCM chunks and a level (0…1). Operations run in the
// order they are called. An empty chunk means a buffer could not be converted.
class QuilletAudioCapture {
public:
    using Chunks = std::function<void(const QByteArray&)>;

    virtual ~QuilletAudioCapture() = default;

    // Starts the input; throws QuilletProblem(unavailable) when there is no usable input.
    virtual QCoro::Task<> prepare() = 0;
    // Opens a recording at `path` (replacing any open one); throws when the input does not run
    // or the file cannot be made.
    virtual QCoro::Task<> record(QString path, Chunks chunks) = 0;
    // Completes the open recording on disk; the input keeps running.
    virtual QCoro::Task<> finish() = 0;
    // Completes any recording and releases the input.
    virtual QCoro::Task<> stop() = 0;

    // Level of the latest buffer of the open recording; 0 without one.
    virtual float level() const = 0;
    // A buffer could not be written since the recording was opened.
    virtual bool writeFailed() const = 0;
    // An input device exists (what permission means here).
    virtual bool hasInput() const = 0;
};

// One live transcription of a dictation while it is spoken.
class DictationStreaming {
public:
    virtual ~DictationStreaming() = default;
    // Queues one chunk; any thread, never blocks. An empty chunk cancels the stream.
    virtual void send(const QByteArray& chunk) = 0;
    // Sends what is queued and the finish message; the service's final record. Throws
    // QuilletProblem, QuilletCancelled or a transport error.
    virtual QCoro::Task<QuilletTranscription> finish() = 0;
    virtual void cancel() = 0;
};

} // namespace tessary

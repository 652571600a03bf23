#pragma once

#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tessary {

class QuilletAudioCapture;

// The microphone of one take: AAC at 24 kHz mono into the take's file, with a level meter.
class TakeRecorder {
public:
    virtual ~TakeRecorder() = default;
    // An input exists: what microphone permission means here.
    virtual bool microphoneAvailable() = 0;
    // Records into `path` (already made, empty, the user's alone); false when the input does not start.
    virtual QCoro::Task<bool> start(QString path) = 0;
    // Completes the file and releases the input.
    virtual QCoro::Task<> finish() = 0;
    // Drops the recording and releases the input at once.
    virtual void cancel() = 0;
    // 0…1 of the latest buffer.
    virtual double level() const = 0;
    // The input or the encoder stopped while recording.
    virtual bool failed() const = 0;
};

// The recorder on the GStreamer capture the application uses too (its source can be set with
// TESSARY_VOICE_MICROPHONE, e.g. "audiotestsrc").
class GstTakeRecorder : public TakeRecorder {
public:
    GstTakeRecorder();
    ~GstTakeRecorder() override;

    bool microphoneAvailable() override;
    QCoro::Task<bool> start(QString path) override;
    QCoro::Task<> finish() override;
    void cancel() override;
    double level() const override;
    bool failed() const override;

private:
    std::shared_ptr<QuilletAudioCapture> capture_;
};

// The take's recording file: "quibb-dictation-<UUID>.m4a" in the user's runtime folder, made new
// (never an existing file or link) with mode 0600. None when it cannot be made.
std::optional<QString> createRecordingFile(const QString& folder, const QUuid& take);

} // namespace tessary

#pragma once

#include "TessaryCore/dictation/QuilletAudioCapture.h"

#include <QString>

#include <memory>
#include <mutex>

typedef struct _GstElement GstElement;

namespace tessary {

// Keyboard dictation's microphone on GStreamer: one capture pipeline from the input (or the
// launch description in TESSARY_VOICE_MICROPHONE) to 16-bit 24 kHz mono PCM, and per recording an
// encoder pipeline fed from it that writes AAC in an MPEG-4 file (avenc_aac, mp4mux). Each buffer
// is written, handed to the chunk handler and measured for the level. An input device existing
// is what microphone permission means here; the pipeline losing its input reports a write failure.
class GstDictationCapture : public QuilletAudioCapture {
public:
    // `source` is a launch description of the input; empty: the environment's, else the default source.
    explicit GstDictationCapture(QString source = {});
    ~GstDictationCapture() override;

    QCoro::Task<> prepare() override;
    QCoro::Task<> record(QString path, Chunks chunks) override;
    QCoro::Task<> finish() override;
    QCoro::Task<> stop() override;
    float level() const override;
    bool writeFailed() const override;
    bool hasInput() const override;

    // The level of 16-bit samples: 8 × their RMS on a 0…1 scale, at most 1.
    static float levelOf(const qint16* samples, qsizetype count);

    struct State;

private:
    std::shared_ptr<State> state_;
    QString source_;
};

} // namespace tessary

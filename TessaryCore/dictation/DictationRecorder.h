#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace tessary {

// The microphone of the composer's dictation as the dictation model uses it. Main thread only.
class DictationRecorder {
public:
    struct Meter {
        double seconds = 0; // elapsed recording time
        float power = -60; // average input power in decibels
    };

    virtual ~DictationRecorder() = default;

    // Claims the microphone from the application's other audio users and asks for it; false when
    // refused, or when the recorder was stopped while it waited.
    virtual QCoro::Task<bool> requestPermission() = 0;
    // Begins recording into the file at `path`; throws when that cannot start, or when `stop()`
    // came first.
    virtual QCoro::Task<> start(QString path) = 0;
    // Ends recording and gives the microphone back; returns at once.
    virtual void stop() = 0;
    // 0 seconds and -60 dB without a recording.
    virtual Meter meter() = 0;
    // Completes once everything asked of the recorder so far has run: after a `stop()`, the
    // recording is complete on disk.
    virtual QCoro::Task<> settled() = 0;
};

} // namespace tessary

#pragma once

#include "TessaryCore/dictation/DictationRecorder.h"
#include "TessaryCore/dictation/QuilletAudioCapture.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QObject>

#include <functional>
#include <memory>

namespace tessary {

// The composer dictation's microphone: records a take through the dictation capture (AAC in an
// MPEG-4 file) and hands the microphone around. Before it records it makes system-wide dictation
// and keyboard dictation let go; while it holds the microphone they do not start (they ask
// `isMicrophoneInUse()`). Capture work runs one step at a time in the order asked, so a stop never
// overtakes its start. Main thread only.
class NativeDictationRecorder : public QObject, public DictationRecorder {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<QuilletAudioCapture> capture;
        // Sends the helper a cancel and returns at once.
        std::function<void()> cancelHelperDictation;
        // Completes once keyboard dictation no longer uses the microphone.
        std::function<QCoro::Task<>()> stopKeyboardDictation;
    };

    explicit NativeDictationRecorder(Services services, QObject* parent = nullptr);
    ~NativeDictationRecorder() override;

    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<> start(QString path) override;
    void stop() override;
    Meter meter() override;
    QCoro::Task<> settled() override;

    bool ownsMicrophone() const { return ownsMicrophone_; }
    bool isRecording() const { return recording_ != nullptr; }

    // Any composer recorder of the process holds the microphone.
    static bool isMicrophoneInUse();

private:
    struct Recording;
    // Runs `work` after everything queued before it; the task ends when `work` has.
    QCoro::Task<> enqueue(std::function<QCoro::Task<>()> work);
    void release();

    Services services_;
    bool ownsMicrophone_ = false;
    std::shared_ptr<Recording> recording_;
    bool starting_ = false;
    QFuture<void> tail_;
};

} // namespace tessary

/*
 * Records takes by lining up asynchronous capture steps behind one another and by tracking who
 * holds the microphone. requestPermission() claims the microphone and must come before start(),
 * which does not claim it; start() and stop() then push their capture work through enqueue(). A
 * take is current while `recording_` points at its own Recording, and start() compares that
 * pointer after waiting to learn whether it was stopped or replaced meanwhile. Queued steps hold
 * the shared capture, not this object.
 */
#include "Tessary/features/dictation/NativeDictationRecorder.h"

#include "TessaryCore/dictation/DictationClient.h"

#include <QPointer>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <cmath>
#include <vector>

namespace tessary {

namespace {

// Every composer recorder that ever asked for the microphone; gone ones drop out by themselves.
std::vector<QPointer<NativeDictationRecorder>>& registry()
{
    static std::vector<QPointer<NativeDictationRecorder>> recorders;
    return recorders;
}

void enroll(NativeDictationRecorder* recorder)
{
    auto& recorders = registry();
    std::erase_if(recorders, [](const auto& r) { return r.isNull(); });
    for (const auto& r : recorders)
        if (r == recorder)
            return;
    recorders.emplace_back(recorder);
}

} // namespace

// One take's recording; its identity tells a current start from a stopped or replaced one.
struct NativeDictationRecorder::Recording {
    QElapsedTimer clock;
};

NativeDictationRecorder::NativeDictationRecorder(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), tail_(QtFuture::makeReadyFuture())
{
}

NativeDictationRecorder::~NativeDictationRecorder()
{
    // The capture is shared with the queued steps, which finish without this object.
    if (recording_ || starting_)
        stop();
}

bool NativeDictationRecorder::isMicrophoneInUse()
{
    for (const auto& recorder : registry())
        if (recorder && recorder->ownsMicrophone())
            return true;
    return false;
}

QCoro::Task<> NativeDictationRecorder::enqueue(std::function<QCoro::Task<>()> work)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // QCoro tasks start at once, so the tail is swapped before the first suspension. It is also
    // the last use of a member, so the rest can run after the recorder is gone. `work` is taken by
    // value because its captures must live in this frame while it runs.
    QFuture<void> previous = std::exchange(tail_, promise->future());
    co_await previous;
    std::exception_ptr failure;
    try {
        // Temporaries stay out of co_await expressions: g++ 12 may destroy them twice.
        auto running = work();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    // Finished even when `work` threw, and without passing the error on: the next step still runs,
    // and the failure reaches the one who queued this step.
    promise->finish();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> NativeDictationRecorder::settled()
{
    auto queued = enqueue([]() -> QCoro::Task<> { co_return; });
    co_await std::move(queued);
}

QCoro::Task<bool> NativeDictationRecorder::requestPermission()
{
    QPointer<NativeDictationRecorder> self(this);
    enroll(this);
    // Claimed before the wait below, so isMicrophoneInUse() already answers true while the other
    // users let go.
    ownsMicrophone_ = true;
    if (services_.cancelHelperDictation)
        services_.cancelHelperDictation();
    if (services_.stopKeyboardDictation) {
        auto stopping = services_.stopKeyboardDictation();
        co_await std::move(stopping);
    }
    // stop() during the wait clears the claim, which turns the answer into false.
    if (!self || !ownsMicrophone_)
        co_return false;
    // An input device existing is what microphone permission means here.
    const bool granted = services_.capture->hasInput();
    if (!granted)
        ownsMicrophone_ = false;
    co_return granted;
}

QCoro::Task<> NativeDictationRecorder::start(QString path)
{
    QPointer<NativeDictationRecorder> self(this);
    auto recording = std::make_shared<Recording>();
    recording_ = recording;
    starting_ = true;
    const std::shared_ptr<QuilletAudioCapture> capture = services_.capture;
    std::exception_ptr failure;
    try {
        std::function<QCoro::Task<>()> begin = [capture, path]() -> QCoro::Task<> {
            bool recording = true;
            try {
                auto preparing = capture->prepare();
                co_await std::move(preparing);
                auto opening = capture->record(path, {});
                co_await std::move(opening);
            } catch (...) {
                // co_await is not allowed inside a catch block, so the failure is noted here and
                // the capture stopped after it.
                recording = false;
            }
            if (!recording) {
                auto stopping = capture->stop();
                co_await std::move(stopping);
                throw DictationFailure(DictationFailure::Case::recording);
            }
        };
        auto queued = enqueue(std::move(begin));
        co_await std::move(queued);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        throw DictationFailure(DictationFailure::Case::recording);
    if (failure) {
        // After a stop and a new start `recording_` belongs to the newer take, whose state must
        // stay; release() then also leaves the microphone with it.
        if (recording_ == recording) {
            recording_.reset();
            starting_ = false;
        }
        release();
        std::rethrow_exception(failure);
    }
    // stop() has already queued the capture's stop behind this start, so nothing is left to close
    // here.
    if (recording_ != recording) {
        release();
        throw std::runtime_error("recording stopped while it started");
    }
    starting_ = false;
    recording->clock.start();
}

void NativeDictationRecorder::release()
{
    if (!starting_ && !recording_)
        ownsMicrophone_ = false;
}

void NativeDictationRecorder::stop()
{
    ownsMicrophone_ = false;
    if (!recording_)
        return;
    recording_.reset();
    starting_ = false;
    // Queued after any start in flight, so the file is completed once that start has run.
    const std::shared_ptr<QuilletAudioCapture> capture = services_.capture;
    enqueue([capture]() -> QCoro::Task<> {
        auto stopping = capture->stop();
        co_await std::move(stopping);
    });
}

DictationRecorder::Meter NativeDictationRecorder::meter()
{
    // The clock starts once the capture records, so a take still starting gives an empty meter.
    if (!recording_ || !recording_->clock.isValid())
        return {};
    // A level of 1.0 gives 0 and 0.1 gives -20; zero has no logarithm and reads as -60.
    const float level = services_.capture->level();
    // The capture's level is linear; its logarithm is the power the waveform reads.
    const float power = level > 0 ? 20.0f * std::log10(level) : -60.0f;
    return {recording_->clock.elapsed() / 1000.0, power};
}

} // namespace tessary

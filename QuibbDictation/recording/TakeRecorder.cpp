/*
 * Records a take by driving a shared GStreamer capture: start() prepares and records, finish()
 * completes the file and stops, cancel() only stops. Exceptions from the capture end here, as
 * false from start() and silently elsewhere.
 */
#include "QuibbDictation/recording/TakeRecorder.h"

#include "Tessary/voicemedia/GstDictationCapture.h"
#include "TessaryCore/base/UuidText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary {

GstTakeRecorder::GstTakeRecorder() : capture_(std::make_shared<GstDictationCapture>()) { }

GstTakeRecorder::~GstTakeRecorder()
{
    cancel();
}

bool GstTakeRecorder::microphoneAvailable()
{
    return capture_->hasInput();
}

QCoro::Task<bool> GstTakeRecorder::start(QString path)
{
    // The local copy keeps the capture alive across the waits, even if the recorder is destroyed
    // meanwhile.
    const auto capture = capture_;
    const QuilletAudioCapture::Chunks noChunks; // named: g++ 12 destroys an awaited call's temporary twice
    try {
        co_await capture->prepare();
        co_await capture->record(path, noChunks);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<> GstTakeRecorder::finish()
{
    const auto capture = capture_;
    try {
        co_await capture->finish();
        co_await capture->stop();
    } catch (...) {
    }
}

// The capture is passed as a parameter because a coroutine copies its parameters into its frame,
// whereas a lambda's captures would be gone with the lambda.
void GstTakeRecorder::cancel()
{
    // The capture outlives this recorder until its input is released.
    [](std::shared_ptr<QuilletAudioCapture> capture) -> QCoro::Task<> {
        try {
            co_await capture->stop();
        } catch (...) {
        }
    }(capture_);
}

double GstTakeRecorder::level() const
{
    return capture_->level();
}

bool GstTakeRecorder::failed() const
{
    return capture_->writeFailed();
}

std::optional<QString> createRecordingFile(const QString& folder, const QUuid& take)
{
    // An empty folder would otherwise put the file in the root directory.
    if (folder.isEmpty())
        return std::nullopt;
    const QString path = folder + QStringLiteral("/quibb-dictation-") + uuidUpper(take) + QStringLiteral(".m4a");
    const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    ::fchmod(fd, 0600); // whatever the umask
    ::close(fd);
    return path;
}

} // namespace tessary

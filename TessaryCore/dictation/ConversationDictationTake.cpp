/*
 * Reads a dictation take back from disk and saves it through a thread-pool worker. write() and
 * remove() leave their change in state shared with the worker, and hand() starts a worker when
 * none is running. run() then takes up what waits, round after round, until nothing is left. The
 * mutex covers the waiting state but not the disk work, so handing something over does not wait
 * for the disk, while wait() does.
 */
#include "TessaryCore/dictation/ConversationDictationTake.h"

#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/UuidText.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

namespace tessary {

QString ConversationDictationTake::recordingName() const
{
    return uuidUpper(id) + QStringLiteral(".m4a");
}

std::optional<ConversationDictationTake> ConversationDictationFiles::read(const QString& directory)
{
    QFile file(QDir(directory).filePath(QLatin1String(takeFileName)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the limit tells a file that is too large from one that is exactly full.
    const QByteArray bytes = file.read(maxTakeFileBytes + 1);
    if (bytes.size() > maxTakeFileBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    try {
        return json::decode<ConversationDictationTake>(bytes);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

const QByteArray& TakeFileWriter::EncodedSubmission::bytes() const
{
    // Two threads asking at once share one encoding: the second waits here until bytes_ is filled.
    std::call_once(once_, [this] { bytes_ = json::encodeBytes(submission_); });
    return bytes_;
}

// Held by the writer and also by the running worker, so the mutex and the condition stay alive
// until run() has let go of them.
struct TakeFileWriter::Shared {
    struct State {
        ConversationDictationTake take;
        std::shared_ptr<const EncodedSubmission> submission;
    };

    QString directory;
    std::mutex mutex;
    std::condition_variable idle;
    bool running = false;
    // Kept apart from pending because both can wait at once: a removal followed by a write clears
    // the folder, then saves the new take.
    bool removePending = false;
    std::optional<State> pending;
};

TakeFileWriter::TakeFileWriter(QString directory)
    : directory_(std::move(directory)), shared_(std::make_shared<Shared>())
{
    shared_->directory = directory_;
}

TakeFileWriter::~TakeFileWriter()
{
    wait();
}

QByteArray TakeFileWriter::encode(const ConversationDictationTake& take, const EncodedSubmission* submission)
{
    QByteArray bytes = json::encodeBytes(take);
    if (submission) {
        // The object without its submission ends in its closing brace; the submission goes before it.
        bytes.chop(1);
        // A take encoded as {"id":1} is now {"id":1 and ends up as {"id":1,"submission":{...}}.
        // The comma relies on the take having at least one encoded field.
        bytes += ",\"submission\":";
        bytes += submission->bytes();
        bytes += '}';
    }
    return bytes;
}

void TakeFileWriter::write(ConversationDictationTake take, std::shared_ptr<const EncodedSubmission> submission)
{
    // encode() appends the submission itself, so one left in the take would be written twice.
    take.submission.reset();
    hand([&](Shared& shared) { shared.pending = Shared::State{std::move(take), std::move(submission)}; });
}

void TakeFileWriter::remove()
{
    hand([](Shared& shared) {
        shared.pending.reset();
        shared.removePending = true;
    });
}

void TakeFileWriter::hand(const std::function<void(Shared&)>& change)
{
    {
        std::lock_guard lock(shared_->mutex);
        change(*shared_);
        // A running worker checks for waiting changes under this same mutex before it stops, so
        // this change is taken up without a second worker.
        if (std::exchange(shared_->running, true))
            return;
    }
    QThreadPool::globalInstance()->start([shared = shared_] { run(shared); });
}

void TakeFileWriter::wait()
{
    std::unique_lock lock(shared_->mutex);
    shared_->idle.wait(lock, [this] { return !shared_->running; });
}

void TakeFileWriter::run(const std::shared_ptr<Shared>& shared)
{
    for (;;) {
        bool removeFirst = false;
        std::optional<Shared::State> state;
        {
            std::lock_guard lock(shared->mutex);
            removeFirst = std::exchange(shared->removePending, false);
            state = std::exchange(shared->pending, std::nullopt);
            if (!removeFirst && !state) {
                shared->running = false;
                shared->idle.notify_all();
                return;
            }
        }
        // Every file-system failure is ignored: the next save writes the whole record again.
        if (removeFirst)
            PrivateFiles::removeFolder(shared->directory);
        if (state && PrivateFiles::makeFolder(shared->directory)) {
            const QByteArray bytes = encode(state->take, state->submission.get());
            PrivateFiles::write(
                QDir(shared->directory).filePath(QLatin1String(ConversationDictationFiles::takeFileName)), bytes);
        }
    }
}

} // namespace tessary

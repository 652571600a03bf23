/*
 * Leads one dictation take through permission, recording, transcription, review and sending, and
 * writes it to disk along the way so that restoreTake() can pick it up after a restart.
 * restoreTake() must bind a chat and token before start() does anything. The long steps are
 * coroutines that hold a guard on generation_; advancing that counter makes their late results
 * void. take_ and draft_ are shared by all steps, and saveTake() copies the draft into the take
 * before writing.
 */
#include "TessaryCore/dictation/ConversationDictationModel.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/PrivateFiles.h"

#include "TessaryCore/net/APIError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace tessary {

namespace {

using State = ConversationDictation::State;

// The recording, read off the main thread; one byte past the upload limit is enough to be refused.
QCoro::Task<std::optional<QByteArray>> readRecording(QString path)
{
    // The promise is shared because QPromise cannot be copied and the pool's job needs its own
    // hold on it, independent of this coroutine's frame.
    auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
    QFuture<std::optional<QByteArray>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path] {
        std::optional<QByteArray> bytes;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray read = file.read(DictationClient::maxAudioBytes + 1);
            if (file.error() == QFileDevice::NoError)
                bytes = std::move(read);
        }
        // A result is added even when reading failed, as an empty optional, so the waiting
        // coroutine always gets an answer.
        promise->addResult(std::move(bytes));
        promise->finish();
    });
    co_return co_await future;
}

// Waits for the recorder to finish the file, reads it and uploads it; any failure throws.
QCoro::Task<DictationResult> uploadRecording(std::shared_ptr<DictationRecorder> recorder,
                                             std::shared_ptr<DictationClient> client, QString token, QUuid id,
                                             QString path)
{
    // Temporaries stay out of co_await expressions: g++ 12 may destroy them twice.
    auto settling = recorder->settled();
    // Reading before the recorder has settled could pick up an incomplete file.
    co_await std::move(settling);
    auto reading = readRecording(path);
    std::optional<QByteArray> audio = co_await std::move(reading);
    if (!audio)
        throw std::runtime_error("the recording cannot be read");
    auto uploading = client->upload(std::move(token), id, std::move(*audio));
    co_return co_await std::move(uploading);
}

// An exception_ptr can only be examined by throwing it again. Only an HTTP 404 counts; any other
// failure gives false.
bool isNotFound(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        return e.kind() == APIError::Kind::httpError && e.statusCode() == 404;
    } catch (...) {
        return false;
    }
}

} // namespace

ConversationDictationModel::ConversationDictationModel(std::shared_ptr<DictationRecorder> recorder,
                                                       std::shared_ptr<DictationClient> client, QString directory,
                                                       Services services, QObject* parent)
    : ConversationDictation(parent), recorder_(std::move(recorder)), client_(std::move(client)),
      services_(std::move(services)), writer_(std::move(directory))
{
    if (!services_.clock)
        services_.clock = &Clock::system();
}

ConversationDictationModel::~ConversationDictationModel()
{
    // The microphone is not left open for a chat that is gone; the take stays on disk.
    recorder_->stop();
}

// ---- members ----

void ConversationDictationModel::setSendWhenReady(bool value)
{
    assign(sendWhenReady_, value);
}

// Changing the draft also ends the blocked state and, through unblock(), saves the take if there
// is one. Callers that discard a take therefore do so before they set the draft, or the file would
// be written again.
void ConversationDictationModel::setDraft(QString draft)
{
    assign(draft_, std::move(draft));
    unblock();
}

void ConversationDictationModel::setState(State state)
{
    assign(state_, state);
}

// The encoded submission is kept for as long as the take has one and is not compared with it.
// Going from one submitted take to another must therefore pass through a take without a submission
// or through none, as reset() and discardTake() do.
void ConversationDictationModel::setTake(std::optional<Take> take)
{
    // Every change of the take is announced: its submission and content drive the composer.
    take_ = std::move(take);
    // A take's submission never changes once made, so it is encoded for the file only once.
    if (!take_ || !take_->submission)
        submission_.reset();
    else if (!submission_)
        submission_ = std::make_shared<TakeFileWriter::EncodedSubmission>(*take_->submission);
    emit changed();
}

QString ConversationDictationModel::recordingPath() const
{
    return take_ ? QDir(directory()).filePath(take_->recordingName()) : QString();
}

// Ends the start, transcription and meter work and the recording, but leaves the take and the
// state to the caller. The generation moves first, so a coroutine woken by the cancellation
// already finds its guard outdated.
void ConversationDictationModel::stopWork()
{
    generation_.advance();
    if (task_)
        task_->cancel();
    if (meterTask_)
        meterTask_->cancel();
    recorder_->stop();
}

GenerationGuard ConversationDictationModel::currentWork(const CancellationToken& cancel) const
{
    return GenerationGuard(this, {&generation_}).cancelledBy(cancel);
}

// Maps a power of -60 to 0 linearly onto 0 to 1: -60 gives 0, -30 gives 0.5 and 0 gives 1. Values
// outside are clamped, and a NaN or infinite reading counts as silence.
float ConversationDictationModel::levelFor(float power)
{
    if (!std::isfinite(power))
        return 0;
    return std::clamp((power + 60.0f) / 60.0f, 0.0f, 1.0f);
}

// The order decides. A take with a submission may already have been sent, so that outranks a
// finished transcript, which in turn outranks the recorded reason. Whether the recording exists
// matters only when none of these applies; without it there is nothing left to transcribe.
State ConversationDictationModel::recoveredState(const Take& take, bool recordingExists)
{
    if (take.submission)
        return State::deliveryUncertain;
    if (take.finished)
        return State::review;
    if (take.recoveryReason == Recovery::transcriptionFailure)
        return State::failed;
    if (take.recoveryReason == Recovery::noSpeech)
        return State::empty;
    return recordingExists ? State::saved : State::failed;
}

void ConversationDictationModel::pushLevel(float level)
{
    // The oldest level goes as the new one comes, so the meter keeps its length. levels_ must not
    // be empty here.
    levels_.erase(levels_.begin());
    levels_.push_back(std::max(level, levelFloor));
    emit changed();
}

// ---- operations ----

void ConversationDictationModel::restoreTake(const std::optional<QUuid>& accountID,
                                             const std::optional<QString>& conversationID,
                                             const std::optional<QString>& token)
{
    if (!token) {
        // Without a token the take is discarded for good, file included.
        reset(true);
        return;
    }
    // Not known yet (a launch before the conversation is open): nothing is bound, nothing removed.
    if (!accountID || !conversationID) {
        // Here the take leaves memory only; its file stays for a later call that knows the chat.
        if (scope_)
            reset(false);
        return;
    }
    const QString key = accountID->toString(QUuid::WithoutBraces).toUpper() + u':' + *conversationID;
    // A repeated call with the same chat and token must not disturb a take in progress, which
    // reset() would stop.
    if (scope_ == key && token_ == token)
        return;
    // Only a move to another chat discards the take. When just the token changed, the take leaves
    // memory and is read back from its file below.
    reset(scope_ && *scope_ != key);
    assign(scope_, std::optional<QString>(key));
    assign(token_, token);

    // Writes still queued must reach the disk first, or the clean-up could hit one in progress and
    // the read could return an older take.
    writer_.wait();
    // The writer is idle: a temporary file here is one a killed write left.
    PrivateFiles::removeInterruptedWrites(directory(), QLatin1String(ConversationDictationFiles::takeFileName));
    std::optional<Take> take = ConversationDictationFiles::read(directory());
    // A file that belongs to another chat is removed rather than shown in this one.
    if (!take || take->scope != key) {
        writer_.remove();
        return;
    }
    const QString draft = take->draft;
    const QUuid turn = take->turnID;
    setTake(std::move(take));
    assign(turnID_, turn);
    setDraft(draft);
    // recordingPath() is built from take_, so the take has to be set before this check.
    setState(recoveredState(*take_, QFileInfo::exists(recordingPath())));
}

void ConversationDictationModel::start()
{
    if (!scope_ || !token_)
        return;
    if (state_ != State::idle && state_ != State::review && state_ != State::blocked
        && state_ != State::deliveryUncertain)
        return;
    // The pending message lives in the take, and discardTake() below would erase it.
    if (hasPendingSubmission())
        return;
    discardTake();
    Take take;
    take.scope = *scope_;
    take.id = QUuid::createUuid();
    take.turnID = QUuid::createUuid();
    // The text as it stood before dictation is kept apart: cancel() puts it back, and the
    // transcript is appended to it.
    take.originalDraft = draft_;
    take.draft = draft_;
    setTake(take);
    assign(turnID_, take.turnID);
    saveTake();
    setState(State::permission);

    // The guard is made after the generation moves; made before, it would be outdated at once.
    generation_.advance();
    const CancellationToken cancel;
    task_ = cancel;
    runStart(currentWork(cancel));
}

// Ends the recording and goes straight on to transcription. The flag is stored for when the text
// is ready; no message is sent here. runMeter() also calls this when the time limit is reached.
void ConversationDictationModel::stop(bool sendWhenReady)
{
    if (state_ != State::recording)
        return;
    recorder_->stop();
    if (meterTask_)
        meterTask_->cancel();
    meterTask_.reset();
    setSendWhenReady(sendWhenReady);
    beginTranscription();
}

void ConversationDictationModel::cancel()
{
    // A message still waiting to be sent cannot be cancelled from here, because dropping the take
    // would lose it.
    if (hasPendingSubmission())
        return;
    stopWork();
    setSendWhenReady(false);
    // The take is copied because discardTake() clears it, and the original draft is still needed.
    // Restoring the draft after the discard means that setDraft() finds no take and writes no
    // file.
    const std::optional<Take> had = take_;
    discardTake();
    if (had)
        setDraft(had->originalDraft);
    setState(State::idle);
}

// Stops the current work without losing recorded audio. While permission is being asked nothing
// has been recorded, so the take is simply cancelled. A recording or transcription ends as saved;
// in other states only the wish to send is cleared.
void ConversationDictationModel::interrupt()
{
    setSendWhenReady(false);
    switch (state_) {
    case State::permission: cancel(); return;
    case State::recording:
        recorder_->stop();
        if (meterTask_)
            meterTask_->cancel();
        meterTask_.reset();
        setState(State::saved);
        break;
    case State::transcribing:
        // Moving the generation voids the running transcription, so an answer that arrives later
        // cannot replace the saved state.
        generation_.advance();
        if (task_)
            task_->cancel();
        setState(State::saved);
        break;
    default: return;
    }
    if (take_) {
        Take take = *take_;
        take.recoveryReason = Recovery::savedRecording;
        setTake(std::move(take));
    }
    saveTake();
}

// Returns to idle with no chat bound. With discardingTake the take's file and the draft go too;
// without it the file stays and restoreTake() can load it again.
void ConversationDictationModel::reset(bool discardingTake)
{
    stopWork();
    if (discardingTake) {
        discardTake();
        setDraft(QString());
    }
    if (take_)
        setTake(std::nullopt);
    assign(scope_, std::optional<QString>());
    assign(token_, std::optional<QString>());
    setSendWhenReady(false);
    setState(State::idle);
}

std::optional<ConversationDictationModel::Submission>
ConversationDictationModel::submit(QString text, std::vector<ConversationPreparedImage> attachments,
                                   std::optional<QuibbHandoff> context)
{
    if (!take_) {
        setSendWhenReady(false);
        return std::nullopt;
    }
    // Once a take has a submission, that one is returned again and the arguments are ignored, so a
    // repeated send carries the same content. The length limit applies only to a new submission.
    const std::optional<Submission> existing = take_->submission;
    if (!existing && text.size() > submissionUnits) {
        setSendWhenReady(false);
        return std::nullopt;
    }
    Submission submission =
        existing ? *existing : Submission{std::move(text), std::move(attachments), std::move(context)};
    // The submission enters the take before the draft is cleared. Clearing the draft saves the
    // take, and in the reverse order the file would for a moment hold neither the draft nor the
    // submission.
    if (!existing) {
        Take take = *take_;
        take.submission = submission;
        setTake(std::move(take));
    }
    setSendWhenReady(false);
    if (!existing)
        setDraft(QString());
    setState(State::sending);
    saveTake();
    return submission;
}

// Takes the outcome of a send. An answer without a turn ID or for another turn is ignored, so a
// late one cannot end a newer take. Undelivered messages stay in the take, and on disk, as
// uncertain.
void ConversationDictationModel::confirmDelivery(const std::optional<QUuid>& turnID, bool delivered)
{
    if (!take_ || !take_->submission || turnID != std::optional<QUuid>(take_->turnID))
        return;
    if (delivered) {
        finishDelivery();
        return;
    }
    setState(State::deliveryUncertain);
    saveTake();
}

// Saves the take whatever the state was, which is how each draft change gets to the file;
// clearBlocked() changes the state alone.
void ConversationDictationModel::unblock()
{
    if (state_ == State::blocked)
        setState(State::idle);
    saveTake();
}

void ConversationDictationModel::clearBlocked()
{
    if (state_ == State::blocked)
        setState(State::idle);
}

void ConversationDictationModel::saveTake()
{
    if (!take_)
        return;
    // draft_ is the leading copy. The take is updated directly and not through setTake(), so
    // saving announces no change.
    if (take_->draft != draft_)
        take_->draft = draft_;
    writer_.write(*take_, submission_);
}

// ---- shared with the tasks ----

void ConversationDictationModel::beginTranscription()
{
    if (!take_ || !token_)
        return;
    generation_.advance();
    if (task_)
        task_->cancel();
    setState(State::transcribing);
    Take take = *take_;
    // Marked and saved before the work starts: if the application ends during transcription, the
    // next launch offers the recording as saved.
    take.recoveryReason = Recovery::savedRecording;
    setTake(take);
    saveTake();
    const CancellationToken cancel;
    task_ = cancel;
    // The token and take go in as copies, so the coroutine keeps its own while the members change.
    runTranscription(currentWork(cancel), *token_, *take_, cancel);
}

// Ends the take's transcription or start with its recording kept. The reason is written to the
// file, so recoveredState() gives the same state after a restart: empty for no speech, failed
// otherwise.
void ConversationDictationModel::fail(bool noSpeech)
{
    setState(noSpeech ? State::empty : State::failed);
    setSendWhenReady(false);
    if (take_) {
        Take take = *take_;
        take.recoveryReason = noSpeech ? Recovery::noSpeech : Recovery::transcriptionFailure;
        setTake(std::move(take));
    }
    saveTake();
}

void ConversationDictationModel::discardTake()
{
    if (take_)
        setTake(std::nullopt);
    // The file is removed even when no take is in memory, since one may remain from before.
    writer_.remove();
}

void ConversationDictationModel::finishDelivery()
{
    setSendWhenReady(false);
    discardTake();
    setState(State::idle);
}

// ---- tasks ----

QCoro::Task<> ConversationDictationModel::runStart(GenerationGuard guard)
{
    // The local pointer keeps the recorder alive across the waits, even if the model is destroyed
    // meanwhile.
    const std::shared_ptr<DictationRecorder> recorder = recorder_;
    auto asking = recorder->requestPermission();
    auto granted = co_await guardedAwait(guard, std::move(asking));
    if (!granted || !take_)
        co_return;
    if (!*granted) {
        // A refused permission leaves no take behind, neither in memory nor on disk, only the
        // blocked state.
        discardTake();
        setState(State::blocked);
        co_return;
    }
    if (services_.stopCallPlayback)
        services_.stopCallPlayback();
    // The take's folder exists before the recorder writes into it.
    writer_.wait();
    auto starting = recorder->start(recordingPath());
    auto started = co_await guardedAwait(guard, std::move(starting));
    if (started.failed()) {
        fail(false);
        co_return;
    }
    if (!started)
        co_return;
    setState(State::recording);
    const CancellationToken meter;
    meterTask_ = meter;
    runMeter(meter);
}

QCoro::Task<> ConversationDictationModel::runMeter(CancellationToken cancel)
{
    const std::shared_ptr<DictationRecorder> recorder = recorder_;
    Clock* clock = services_.clock;
    if (cancel.isCancelled())
        co_return;
    for (;;) {
        const DictationRecorder::Meter meter = recorder->meter();
        assign(seconds_, meter.seconds);
        pushLevel(levelFor(meter.power));
        if (seconds_ >= recordingLimitSeconds) {
            // At the time limit the recording is transcribed but not sent on its own. stop()
            // cancels this coroutine's own token, so it must return right after.
            stop(false);
            co_return;
        }
        auto tick = clock->sleep(meterInterval, cancel);
        if (!co_await guardedAwait(this, std::move(tick), cancel))
            co_return;
    }
}

// Gets the transcript of one take and puts it up for review. It first asks for an existing result,
// uploads when there is none, and then repeats reads or uploads while the server reports
// processing. After each wait the guard is checked before any member is touched.
QCoro::Task<> ConversationDictationModel::runTranscription(GenerationGuard guard, QString token, Take take,
                                                           CancellationToken cancel)
{
    // Names the call that gave the current result; the loop uses it to decide on a fresh upload
    // and on what counts towards the limit.
    enum class Handler { firstRead, afterFailure, repeatedUpload, readAfterWait, afterNotFound };
    const std::shared_ptr<DictationRecorder> recorder = recorder_;
    const std::shared_ptr<DictationClient> client = client_;
    Clock* clock = services_.clock;
    // Worked out before the first wait, because take_ may be gone afterwards.
    const QString path = recordingPath();

    DictationResult result;
    Handler handler = Handler::firstRead;
    int count = 0;
    bool failed = false;
    // A failed call's value rethrows its failure, which ends the transcription as failed.
    try {
        // Asking first avoids uploading a recording again that the server already has, for
        // instance after an interrupted transcription.
        auto reading = client->transcription(token, take.id);
        auto read = co_await guardedAwait(guard, std::move(reading));
        if (!read)
            co_return;
        if (read.failed()) {
            // Only a 404 means that no transcription exists yet. Other failures are thrown on and
            // end the take as failed, with the recording kept for another try.
            if (!isNotFound(read.failure()))
                std::rethrow_exception(read.failure());
            auto uploading = uploadRecording(recorder, client, token, take.id, path);
            auto uploaded = co_await guardedAwait(guard, std::move(uploading));
            if (!uploaded)
                co_return;
            result = *uploaded;
            handler = Handler::afterNotFound;
        } else {
            result = *read;
        }
        for (;;) {
            if (!guard.isCurrent())
                co_return;
            // A failed result from the first read or first upload gets one fresh upload. The
            // handler then becomes afterFailure, which this condition excludes, so a second
            // failure ends the loop.
            if ((handler == Handler::firstRead || handler == Handler::afterNotFound) && result.status == u"failed") {
                auto uploading = uploadRecording(recorder, client, token, take.id, path);
                auto uploaded = co_await guardedAwait(guard, std::move(uploading));
                if (!uploaded)
                    co_return;
                result = *uploaded;
                handler = Handler::afterFailure;
            }
            bool final = false;
            if (handler == Handler::repeatedUpload || handler == Handler::readAfterWait) {
                // Only results from waiting or repeating are counted. If the first read and the
                // next two all say processing, count goes 0, 1, 2. At resultLimit the loop ends
                // even if the status is still processing, which then counts as a failure below.
                ++count;
                final = count >= resultLimit;
            } else {
                count = 0;
            }
            if (final || result.status != u"processing")
                break;
            // Only an explicit 0 leads to an immediate new upload. A missing value differs from 0
            // as well, so it takes the waiting path just as 5 does.
            if (result.retry_after_seconds != std::optional<qint64>(0)) {
                // The server's hint is not a waiting time: the wait is always the same.
                auto waiting = clock->sleep(pollInterval, cancel);
                co_await std::move(waiting);
                if (!guard.isCurrent())
                    co_return;
                auto reading = client->transcription(token, take.id);
                auto read = co_await guardedAwait(guard, std::move(reading));
                if (!read)
                    co_return;
                // Reading the value of a failed call throws, so in this place even a 404 ends the
                // transcription.
                result = *read;
                handler = Handler::readAfterWait;
            } else {
                auto uploading = uploadRecording(recorder, client, token, take.id, path);
                auto uploaded = co_await guardedAwait(guard, std::move(uploading));
                if (!uploaded)
                    co_return;
                result = *uploaded;
                handler = Handler::repeatedUpload;
            }
        }
    } catch (...) {
        failed = true;
    }
    // The failure may come from work that was cancelled or replaced; fail() would then overwrite
    // the state of whatever came after it.
    if (!guard.isCurrent())
        co_return;
    if (failed) {
        fail(false);
        co_return;
    }
    if (result.status != u"completed") {
        // The error no_speech gives the empty state; any other unfinished result gives failed.
        fail(result.error == std::optional<QString>(QStringLiteral("no_speech")));
        co_return;
    }
    const QString transcript = result.text.value_or(QString()).trimmed();
    // A completed result with nothing but white space is treated as no speech.
    if (transcript.isEmpty()) {
        fail(true);
        co_return;
    }
    // The transcript follows the original draft after one space: "Hello" and "world" give "Hello
    // world". With an empty original draft no leading space appears.
    QStringList parts;
    if (!take.originalDraft.isEmpty())
        parts << take.originalDraft;
    parts << transcript;
    setDraft(parts.join(u' '));
    if (take_) {
        Take finished = *take_;
        // setDraft() has already saved the new text, but without this flag. The second save adds
        // it, so that a restart leads to review and not to another transcription.
        finished.finished = true;
        finished.draft = draft_;
        setTake(std::move(finished));
        saveTake();
    }
    setState(State::review);
}

} // namespace tessary

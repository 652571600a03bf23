// The life of one take: begin, record, hand the audio over, insert the transcript.
#include "QuibbDictation/controller/DictationController.h"

#include "TessaryCore/base/UuidText.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace tessary {

namespace {

using Op = DictationMessage::Operation;
using Phase = RecordingPresentation::Phase;

} // namespace

// One flag is not enough. While the begin request is being sent, only `authorizing_` is set; after
// that a pending task, a live recorder or both mark the take.
bool DictationController::busy() const
{
    return task_ != TaskKind::none || recorder_ || authorizing_;
}

// Makes `kind` the single current step, ending the one before. Each step gets its own cancellation
// flag, which a coroutine may hold past the step's end. Without an action no timer runs, as for
// finishing and insertion, and the step lasts until something else clears it.
void DictationController::setTask(TaskKind kind, std::chrono::milliseconds after, std::function<void()> action)
{
    clearTask();
    task_ = kind;
    taskCancelled_ = std::make_shared<bool>(false);
    if (action) {
        taskTimer_.callOnTimeout(this, std::move(action));
        taskTimer_.start(after);
    }
}

void DictationController::clearTask()
{
    taskTimer_.stop();
    // Drops the previous step's callback. Otherwise the next start of the shared timer would run
    // the old action along with the new one.
    taskTimer_.disconnect(this);
    // Set before the pointer is released: runInsertion() keeps its own copy and learns only from
    // this value that its step is over.
    if (taskCancelled_)
        *taskCancelled_ = true;
    taskCancelled_.reset();
    task_ = TaskKind::none;
}

void DictationController::resetPill()
{
    model_.setMessage(QString());
    model_.setCanRetryRecording(false);
    model_.setPhase(Phase::idle);
}

void DictationController::handle(DictationShortcutState::Action action)
{
    switch (action) {
    case DictationShortcutState::Action::begin: startTake(); break;
    case DictationShortcutState::Action::stop:
        // During authorization there is no recorder to stop yet. The release is remembered, and
        // beginAnswered() ends the take once the application's answer or the input's start
        // arrives. A quick tap therefore records nothing.
        if (authorizing_)
            releaseRequested_ = true;
        else
            stopTake();
        break;
    case DictationShortcutState::Action::cancel: cancel(true); break;
    }
    // Read after the action, because stopping or cancelling resets the shortcut's state.
    model_.setHandsFree(shortcut_.state.handsFree);
}

void DictationController::toggle()
{
    if (recorder_) {
        handle(DictationShortcutState::Action::stop);
        return;
    }
    // After stopTake() the recorder is gone but a task remains, so a toggle during transcription
    // or insertion is ignored instead of starting a second take.
    if (task_ != TaskKind::none || authorizing_)
        return;
    if (const auto action = shortcut_.state.toggle())
        handle(*action);
}

// Checks come before any change to the take: setup problems open the settings window, the others
// show an error. Then a new `generation_` names the take, the insertion target is captured while
// the user's field still has focus, and the application is asked for leave to record.
void DictationController::startTake()
{
    dismissal_.stop();
    if (!model_.enabled()) {
        openSettings();
        return;
    }
    // Must precede the fail() calls below, since fail() cancels whatever take is running.
    if (busy())
        return;
    // Where the keyboard's focus is, read before the focused window can give it up to the trigger's grab.
    const std::optional<qint64> focusOwner = env_.keyboard ? env_.keyboard->focusOwner() : std::nullopt;
    if (env_.accessibility && FocusedInsertion::isSecureInput(*env_.accessibility, focusOwner)) {
        fail(QStringLiteral("Dictation is unavailable in secure input fields."), false);
        return;
    }
    if (!env_.accessibility || !env_.accessibility->trusted()) {
        openSettings();
        return;
    }
    if (!connection_) {
        fail(QStringLiteral("Open Quibb and sign in to dictate."), false);
        return;
    }
    resetPill();
    // The take's identity. Callbacks keep a copy and do nothing once `generation_` differs, which
    // is how answers and timers of an ended take are discarded.
    generation_ = QUuid::createUuid();
    takeStarted_.restart();
    const auto captured = FocusedInsertion::capture(env_.accessibility, env_.paste, env_.typing, focusOwner);
    target_ = captured ? std::make_shared<FocusedInsertion>(*captured) : nullptr;
    practiceTarget_.reset();
    // The helper's own practice field is noted with its text and selection, so insertPractice()
    // can tell later whether the user has changed it.
    if (practiceField_ && practiceField_->window()->isActiveWindow() && practiceField_->hasFocus()) {
        const QTextCursor cursor = practiceField_->textCursor();
        practiceTarget_ = PracticeTarget{practiceField_, practiceField_->toPlainText(), cursor.selectionStart(),
                                         cursor.selectionEnd()};
    }
    // A new take discards the previous transcript, and stops its expiry so that the old timer
    // cannot cancel this take.
    lastTranscript_.reset();
    model_.setHasTranscript(false);
    expiry_.stop();
    authorizing_ = true;
    releaseRequested_ = false;

    const QUuid take = generation_;
    DictationMessage begin;
    begin.operation = Op::begin;
    begin.id = uuidUpper(take);
    QPointer<DictationController> self(this);
    send(begin, [self, take](const DictationMessage& answer) {
        if (self && self->generation_ == take)
            self->beginAnswered(take, answer.allowed);
    });
    // The reply may run inside send(). Setting the deadline after that would put it in place of
    // whatever step the reply had already begun.
    if (generation_ != take || !authorizing_)
        return; // the send failed and ended the take already
    // Covers the application's answer and the start of the input, because `authorizing_` stays set
    // through both: by default 20 seconds in all.
    setTask(TaskKind::beginDeadline, env_.timings.beginDeadline, [this, take] {
        if (generation_ == take && authorizing_)
            fail(QStringLiteral("Open Quibb to reconnect dictation."), false);
    });
}

void DictationController::beginAnswered(const QUuid& take, bool allowed)
{
    if (!allowed) {
        fail(QStringLiteral("Finish Live or in-app recording, and check your Quibb sign-in."), false);
        return;
    }
    if (!env_.microphoneAvailable || !env_.microphoneAvailable()) {
        fail(QStringLiteral("Allow Microphone in System Settings to dictate."), false);
        return;
    }
    // The key was released before the answer came, so no file is created and no microphone is
    // opened.
    if (releaseRequested_) {
        cancel(true);
        return;
    }
    const auto path = createRecordingFile(env_.recordingFolder, take);
    std::shared_ptr<TakeRecorder> recorder = env_.makeRecorder ? env_.makeRecorder() : nullptr;
    if (!path || !recorder) {
        // The file may exist although no recorder does. `audioPath_` is not set yet, so cancel()
        // would not find it.
        if (path)
            QFile::remove(*path);
        fail(QStringLiteral("Couldn’t start the microphone. Try again."), false);
        return;
    }
    audioPath_ = path;
    // Still authorizing while the input starts: a release meanwhile ends the take without recording.
    QPointer<DictationController> self(this);
    // The values are parameters because a coroutine keeps its parameters in its own frame, whereas
    // captures would die with this temporary lambda at the first suspension.
    [](QPointer<DictationController> self, QUuid take, std::shared_ptr<TakeRecorder> recorder,
       QString path) -> QCoro::Task<> {
        const bool started = co_await recorder->start(path);
        // The take ended while the input was starting. `recorder_` was never set, so cancel()
        // could not reach this recorder and it must be stopped here.
        if (!self || self->generation_ != take) {
            recorder->cancel();
            co_return;
        }
        if (!started) {
            recorder->cancel();
            self->fail(QStringLiteral("Couldn’t start the microphone. Try again."), false);
            co_return;
        }
        self->authorizing_ = false;
        // Second look at the release flag, for a key let go while the input was starting.
        if (self->releaseRequested_) {
            recorder->cancel();
            self->cancel(true);
            co_return;
        }
        self->recorder_ = recorder;
        self->shortcut_.setBusy(true);
        self->metric(DictationMetric::recordingStarted);
        self->recordingStarted_.start();
        self->model_.setSeconds(0);
        self->model_.setLevels(
            std::vector<double>(RecordingPresentation::levelCount, RecordingPresentation::silentLevel));
        self->model_.setHandsFree(self->shortcut_.state.handsFree);
        self->model_.setPhase(Phase::recording);
        self->meter_.start();
        DictationController* controller = self;
        // Replaces the begin deadline. With the default timing a take stops by itself after
        // 600,000 ms, ten minutes, and is transcribed as if the user had stopped it.
        self->setTask(TaskKind::autoStop, self->env_.timings.autoStop, [controller, take] {
            if (controller->generation_ == take)
                controller->stopTake();
        });
    }(self, take, recorder, *path);
}

void DictationController::sample()
{
    if (!recorder_)
        return;
    if (recorder_->failed()) {
        fail(QStringLiteral("Microphone recording stopped. Try again."), false);
        return;
    }
    model_.setSeconds(static_cast<double>(recordingStarted_.elapsed()) / 1000.0);
    std::vector<double> levels = model_.levels();
    // Dropping the oldest level before adding the newest keeps the window at a fixed length: 0.1,
    // 0.2, 0.3 followed by 0.5 becomes 0.2, 0.3, 0.5. Levels above 1.0 are held at 1.0, and those
    // below the silent level are raised to it.
    if (!levels.empty())
        levels.erase(levels.begin());
    levels.push_back(std::clamp(recorder_->level(), RecordingPresentation::silentLevel, 1.0));
    model_.setLevels(std::move(levels));
}

void DictationController::stopTake()
{
    // Makes a second stop harmless: the recorder is taken out of the member below, so a key
    // release and the automatic stop cannot both finish one take.
    if (!recorder_ || !audioPath_)
        return;
    std::shared_ptr<TakeRecorder> recorder = std::exchange(recorder_, nullptr);
    meter_.stop();
    clearTask();
    shortcut_.state.reset();
    shortcut_.syncGrabs();
    model_.setPhase(Phase::transcribing);
    metric(DictationMetric::transcriptionStarted);
    // Keeps busy() true while the recorder closes its file, now that `recorder_` is empty.
    setTask(TaskKind::finishing);
    finishRecording(generation_, std::move(recorder));
}

QCoro::Task<> DictationController::finishRecording(QUuid take, std::shared_ptr<TakeRecorder> recorder)
{
    QPointer<DictationController> self(this);
    co_await recorder->finish();
    // The take may have been cancelled during the wait, which also deletes the file and clears
    // `audioPath_`.
    if (!self || self->generation_ != take || !self->audioPath_)
        co_return;
    QFile file(*self->audioPath_);
    QByteArray audio;
    const bool readable =
        file.open(QIODevice::ReadOnly) && file.size() > 0 && file.size() <= DictationMessage::maxAudioBytes;
    // Asks for one byte more than the limit, so a file that grew after the size check shows up as
    // too large below instead of being cut off silently.
    if (readable)
        audio = file.read(DictationMessage::maxAudioBytes + 1);
    file.close();
    if (!readable || audio.isEmpty() || audio.size() > DictationMessage::maxAudioBytes) {
        self->fail(QStringLiteral("Recording couldn’t be read. Try again."), false);
        co_return;
    }
    // The audio now lives only in memory, so the file goes before the request is sent and no later
    // failure can leave it on disk.
    self->deleteAudio();
    self->clearTask();
    if (self->connection_) {
        DictationMessage transcribe;
        transcribe.operation = Op::transcribe;
        transcribe.id = uuidUpper(take);
        transcribe.audio = std::move(audio);
        self->connection_->send(transcribe, [self, take](const DictationMessage& answer) {
            if (self && self->generation_ == take)
                self->transcribeAnswered(take, answer);
        });
    }
    // send() can run code that ends the take or destroys the controller, so both are checked again
    // before a deadline is set.
    if (!self || self->generation_ != take)
        co_return;
    DictationController* controller = self;
    self->setTask(TaskKind::transcriptionDeadline, self->env_.timings.transcriptionDeadline, [controller, take] {
        if (controller->generation_ == take)
            controller->fail(QStringLiteral("Transcription timed out. Try again."), true);
    });
}

void DictationController::transcribeAnswered(const QUuid& take, const DictationMessage& answer)
{
    clearTask();
    // Trimming is only for the test. " hello " is inserted with its spaces, while "   " counts as
    // no speech.
    if (answer.text && !answer.text->trimmed().isEmpty()) {
        lastTranscript_ = *answer.text;
        model_.setHasTranscript(true);
        metric(DictationMetric::transcriptionCompleted);
        // Started before insertion, so the transcript's lifetime is limited however the insertion
        // ends.
        expireTranscript(take);
        insert(*answer.text, take);
        return;
    }
    fail(answer.error.value_or(QStringLiteral("No speech found. Try again.")), true);
}

// Sends the text to the practice field if that had focus when the take began, otherwise to the
// captured target. With neither, the result is blocked and the transcript stays available to copy.
void DictationController::insert(const QString& text, const QUuid& take)
{
    // Has no deadline; it creates the cancellation flag that is passed to runInsertion() below.
    setTask(TaskKind::insertion);
    if (!connection_)
        return;
    if (practiceTarget_) {
        const bool inserted = insertPractice(text);
        insertionFinished(take, inserted ? DictationMetric::insertionPasteVerified : DictationMetric::insertionBlocked);
        return;
    }
    if (!target_) {
        insertionFinished(take, DictationMetric::insertionBlocked);
        return;
    }
    runInsertion(this, take, text, target_, taskCancelled_);
}

QCoro::Task<> DictationController::runInsertion(QPointer<DictationController> self, QUuid take, QString text,
                                                std::shared_ptr<FocusedInsertion> target,
                                                std::shared_ptr<bool> cancelled)
{
    // Named, not temporaries: g++ 12 destroys a temporary converted to a parameter of an
    // awaited coroutine call twice.
    const std::function<bool()> valid = [self, take, cancelled] {
        // Asked through the insertion, so cancelling, starting another take or losing the
        // connection makes it false at once. `self` is tested first because the controller may be
        // gone.
        return self && !*cancelled && self->generation_ == take && self->connection_;
    };
    // Clears the pill just before the paste, but only if the take still stands; a later take's
    // pill must not be touched.
    const std::function<void()> beforePaste = [self, valid] {
        if (valid())
            self->resetPill();
    };
    const DictationMetric result = co_await target->insert(text, valid, beforePaste);
    // The connection is not required here, unlike in `valid`: an insertion that lost it still has
    // to be closed by insertionFinished().
    if (self && !*cancelled && self->generation_ == take)
        self->insertionFinished(take, result);
}

bool DictationController::insertPractice(const QString& text)
{
    const PracticeTarget target = *practiceTarget_;
    QPlainTextEdit* field = target.field;
    // The field must be exactly as it was when the take began: alive, focused and with the same
    // text. The selection is compared next. Any difference refuses the insertion, so the text
    // cannot land in the wrong place.
    if (!field || !field->window()->isActiveWindow() || !field->hasFocus() || field->toPlainText() != target.text)
        return false;
    QTextCursor cursor = field->textCursor();
    if (cursor.selectionStart() != target.start || cursor.selectionEnd() != target.end)
        return false;
    resetPill();
    // Anchor at the start and position at the end selects the old range, which insertText()
    // replaces. With "ab cd" and 3 to 5 selected, inserting "ef" gives "ab ef"; an empty range
    // inserts at the cursor.
    cursor.setPosition(target.start);
    cursor.setPosition(target.end, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    field->setTextCursor(cursor);
    return true;
}

void DictationController::insertionFinished(const QUuid& take, DictationMetric result)
{
    if (generation_ != take)
        return;
    metric(result);
    target_.reset();
    practiceTarget_.reset();
    // Tells the application that this take is over; cancel() does the same for takes that end
    // early.
    if (connection_) {
        DictationMessage finished;
        finished.operation = Op::finished;
        finished.id = uuidUpper(take);
        connection_->send(finished);
    }
    shortcut_.setBusy(false);
    clearTask();
    // Nothing was inserted, so the pill offers the transcript for a while. `generation_` and
    // `lastTranscript_` are kept in either case, which lets copyLast() work until the expiry timer
    // fires.
    if (result == DictationMetric::insertionBlocked) {
        model_.setPhase(Phase::ready);
        dismissAfter(take, env_.timings.failureDismissal);
    }
}

// The common way out of a take at any step, also used when idle to clear a kept transcript. It
// stops the timers and the recorder, deletes the audio, forgets the text and returns the shortcut
// and the pill to rest. `report` is false when fail() has already recorded its own metric.
void DictationController::cancel(bool report)
{
    // Must be asked before the state below is cleared, or busy() would be false and the
    // cancellation would go uncounted.
    if (report && busy())
        metric(DictationMetric::cancelled);
    const QUuid ending = generation_;
    // Replaced before anything is torn down, so a callback set off by the steps below already sees
    // a different take. The old id is kept for the closing message.
    generation_ = QUuid::createUuid();
    clearTask();
    expiry_.stop();
    dismissal_.stop();
    if (const auto recorder = std::exchange(recorder_, nullptr))
        recorder->cancel();
    meter_.stop();
    deleteAudio();
    target_.reset();
    practiceTarget_.reset();
    lastTranscript_.reset();
    model_.setHasTranscript(false);
    authorizing_ = false;
    releaseRequested_ = false;
    shortcut_.state.reset();
    shortcut_.setBusy(false);
    resetPill();
    if (connection_) {
        DictationMessage finished;
        finished.operation = Op::finished;
        finished.id = uuidUpper(ending);
        connection_->send(finished);
    }
}

void DictationController::fail(const QString& message, bool retryRecording)
{
    metric(DictationMetric::failed);
    // Comes before the message is set, because cancel() resets the pill. It also gives
    // `generation_` a new value, and the dismissal below must be tied to that one.
    cancel(false);
    model_.setMessage(message);
    model_.setCanRetryRecording(retryRecording);
    model_.setPhase(Phase::error);
    dismissAfter(generation_, env_.timings.failureDismissal);
}

void DictationController::deleteAudio()
{
    // The path is cleared as it is taken, so repeated calls from the different ways a take ends
    // remove the file once.
    if (const auto path = std::exchange(audioPath_, std::nullopt))
        QFile::remove(*path);
}

void DictationController::hideResult()
{
    dismissal_.stop();
    resetPill();
}

// There is one dismissal at a time, and a new one replaces the old: copying a blocked transcript
// swaps the 30-second default for 2 seconds. The take check keeps it from hiding a later take's
// pill.
void DictationController::dismissAfter(const QUuid& take, std::chrono::milliseconds after)
{
    dismissal_.stop();
    dismissal_.disconnect(this);
    dismissal_.callOnTimeout(this, [this, take] {
        if (generation_ == take)
            hideResult();
    });
    dismissal_.start(after);
}

void DictationController::expireTranscript(const QUuid& take)
{
    expiry_.stop();
    expiry_.disconnect(this);
    expiry_.callOnTimeout(this, [this, take] {
        // cancel() wipes the transcript. If the insertion finished long ago, busy() is false and
        // no cancellation is counted; one still running is stopped.
        if (generation_ == take)
            cancel(true);
    });
    expiry_.start(env_.timings.transcriptExpiry);
}

void DictationController::copyLast()
{
    if (!lastTranscript_)
        return;
    // The transcript is kept after copying, so it can be copied again until it expires or another
    // take starts.
    QGuiApplication::clipboard()->setText(*lastTranscript_);
    metric(DictationMetric::copied);
    model_.setPhase(Phase::copied);
    dismissAfter(generation_, env_.timings.copyDismissal);
}

} // namespace tessary

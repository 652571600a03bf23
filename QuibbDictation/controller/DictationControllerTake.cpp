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

bool DictationController::busy() const
{
    return m_task != TaskKind::none || m_recorder || m_authorizing;
}

void DictationController::setTask(TaskKind kind, std::chrono::milliseconds after, std::function<void()> action)
{
    clearTask();
    m_task = kind;
    m_taskCancelled = std::make_shared<bool>(false);
    if (action) {
        m_taskTimer.callOnTimeout(this, std::move(action));
        m_taskTimer.start(after);
    }
}

void DictationController::clearTask()
{
    m_taskTimer.stop();
    m_taskTimer.disconnect(this);
    if (m_taskCancelled)
        *m_taskCancelled = true;
    m_taskCancelled.reset();
    m_task = TaskKind::none;
}

void DictationController::resetPill()
{
    m_model.setMessage(QString());
    m_model.setCanRetryRecording(false);
    m_model.setPhase(Phase::idle);
}

void DictationController::handle(DictationShortcutState::Action action)
{
    switch (action) {
    case DictationShortcutState::Action::begin: startTake(); break;
    case DictationShortcutState::Action::stop:
        if (m_authorizing)
            m_releaseRequested = true;
        else
            stopTake();
        break;
    case DictationShortcutState::Action::cancel: cancel(true); break;
    }
    m_model.setHandsFree(m_shortcut.state.handsFree);
}

void DictationController::toggle()
{
    if (m_recorder) {
        handle(DictationShortcutState::Action::stop);
        return;
    }
    if (m_task != TaskKind::none || m_authorizing)
        return;
    if (const auto action = m_shortcut.state.toggle())
        handle(*action);
}

void DictationController::startTake()
{
    m_dismissal.stop();
    if (!m_model.enabled()) {
        openSettings();
        return;
    }
    if (busy())
        return;
    // Where the keyboard's focus is, read before the focused window can give it up to the trigger's grab.
    const std::optional<qint64> focusOwner = m_env.keyboard ? m_env.keyboard->focusOwner() : std::nullopt;
    if (m_env.accessibility && FocusedInsertion::isSecureInput(*m_env.accessibility, focusOwner)) {
        fail(QStringLiteral("Dictation is unavailable in secure input fields."), false);
        return;
    }
    if (!m_env.accessibility || !m_env.accessibility->trusted()) {
        openSettings();
        return;
    }
    if (!m_connection) {
        fail(QStringLiteral("Open Quibb and sign in to dictate."), false);
        return;
    }
    resetPill();
    m_generation = QUuid::createUuid();
    m_takeStarted.restart();
    const auto captured = FocusedInsertion::capture(m_env.accessibility, m_env.paste, m_env.typing, focusOwner);
    m_target = captured ? std::make_shared<FocusedInsertion>(*captured) : nullptr;
    m_practiceTarget.reset();
    if (m_practiceField && m_practiceField->window()->isActiveWindow() && m_practiceField->hasFocus()) {
        const QTextCursor cursor = m_practiceField->textCursor();
        m_practiceTarget = PracticeTarget{m_practiceField, m_practiceField->toPlainText(), cursor.selectionStart(),
                                          cursor.selectionEnd()};
    }
    m_lastTranscript.reset();
    m_model.setHasTranscript(false);
    m_expiry.stop();
    m_authorizing = true;
    m_releaseRequested = false;

    const QUuid take = m_generation;
    DictationMessage begin;
    begin.operation = Op::begin;
    begin.id = uuidUpper(take);
    QPointer<DictationController> self(this);
    send(begin, [self, take](const DictationMessage& answer) {
        if (self && self->m_generation == take)
            self->beginAnswered(take, answer.allowed);
    });
    if (m_generation != take || !m_authorizing)
        return; // the send failed and ended the take already
    setTask(TaskKind::beginDeadline, m_env.timings.beginDeadline, [this, take] {
        if (m_generation == take && m_authorizing)
            fail(QStringLiteral("Open Quibb to reconnect dictation."), false);
    });
}

void DictationController::beginAnswered(const QUuid& take, bool allowed)
{
    if (!allowed) {
        fail(QStringLiteral("Finish Live or in-app recording, and check your Quibb sign-in."), false);
        return;
    }
    if (!m_env.microphoneAvailable || !m_env.microphoneAvailable()) {
        fail(QStringLiteral("Allow Microphone in System Settings to dictate."), false);
        return;
    }
    if (m_releaseRequested) {
        cancel(true);
        return;
    }
    const auto path = createRecordingFile(m_env.recordingFolder, take);
    std::shared_ptr<TakeRecorder> recorder = m_env.makeRecorder ? m_env.makeRecorder() : nullptr;
    if (!path || !recorder) {
        if (path)
            QFile::remove(*path);
        fail(QStringLiteral("Couldn’t start the microphone. Try again."), false);
        return;
    }
    m_audioPath = path;
    // Still authorizing while the input starts: a release meanwhile ends the take without recording.
    QPointer<DictationController> self(this);
    [](QPointer<DictationController> self, QUuid take, std::shared_ptr<TakeRecorder> recorder,
       QString path) -> QCoro::Task<> {
        const bool started = co_await recorder->start(path);
        if (!self || self->m_generation != take) {
            recorder->cancel();
            co_return;
        }
        if (!started) {
            recorder->cancel();
            self->fail(QStringLiteral("Couldn’t start the microphone. Try again."), false);
            co_return;
        }
        self->m_authorizing = false;
        if (self->m_releaseRequested) {
            recorder->cancel();
            self->cancel(true);
            co_return;
        }
        self->m_recorder = recorder;
        self->m_shortcut.setBusy(true);
        self->metric(DictationMetric::recordingStarted);
        self->m_recordingStarted.start();
        self->m_model.setSeconds(0);
        self->m_model.setLevels(
            std::vector<double>(RecordingPresentation::levelCount, RecordingPresentation::silentLevel));
        self->m_model.setHandsFree(self->m_shortcut.state.handsFree);
        self->m_model.setPhase(Phase::recording);
        self->m_meter.start();
        DictationController* controller = self;
        self->setTask(TaskKind::autoStop, self->m_env.timings.autoStop, [controller, take] {
            if (controller->m_generation == take)
                controller->stopTake();
        });
    }(self, take, recorder, *path);
}

void DictationController::sample()
{
    if (!m_recorder)
        return;
    if (m_recorder->failed()) {
        fail(QStringLiteral("Microphone recording stopped. Try again."), false);
        return;
    }
    m_model.setSeconds(static_cast<double>(m_recordingStarted.elapsed()) / 1000.0);
    std::vector<double> levels = m_model.levels();
    if (!levels.empty())
        levels.erase(levels.begin());
    levels.push_back(std::clamp(m_recorder->level(), RecordingPresentation::silentLevel, 1.0));
    m_model.setLevels(std::move(levels));
}

void DictationController::stopTake()
{
    if (!m_recorder || !m_audioPath)
        return;
    std::shared_ptr<TakeRecorder> recorder = std::exchange(m_recorder, nullptr);
    m_meter.stop();
    clearTask();
    m_shortcut.state.reset();
    m_shortcut.syncGrabs();
    m_model.setPhase(Phase::transcribing);
    metric(DictationMetric::transcriptionStarted);
    setTask(TaskKind::finishing);
    finishRecording(m_generation, std::move(recorder));
}

QCoro::Task<> DictationController::finishRecording(QUuid take, std::shared_ptr<TakeRecorder> recorder)
{
    QPointer<DictationController> self(this);
    co_await recorder->finish();
    if (!self || self->m_generation != take || !self->m_audioPath)
        co_return;
    QFile file(*self->m_audioPath);
    QByteArray audio;
    const bool readable =
        file.open(QIODevice::ReadOnly) && file.size() > 0 && file.size() <= DictationMessage::maxAudioBytes;
    if (readable)
        audio = file.read(DictationMessage::maxAudioBytes + 1);
    file.close();
    if (!readable || audio.isEmpty() || audio.size() > DictationMessage::maxAudioBytes) {
        self->fail(QStringLiteral("Recording couldn’t be read. Try again."), false);
        co_return;
    }
    self->deleteAudio();
    self->clearTask();
    if (self->m_connection) {
        DictationMessage transcribe;
        transcribe.operation = Op::transcribe;
        transcribe.id = uuidUpper(take);
        transcribe.audio = std::move(audio);
        self->m_connection->send(transcribe, [self, take](const DictationMessage& answer) {
            if (self && self->m_generation == take)
                self->transcribeAnswered(take, answer);
        });
    }
    if (!self || self->m_generation != take)
        co_return;
    DictationController* controller = self;
    self->setTask(TaskKind::transcriptionDeadline, self->m_env.timings.transcriptionDeadline, [controller, take] {
        if (controller->m_generation == take)
            controller->fail(QStringLiteral("Transcription timed out. Try again."), true);
    });
}

void DictationController::transcribeAnswered(const QUuid& take, const DictationMessage& answer)
{
    clearTask();
    if (answer.text && !answer.text->trimmed().isEmpty()) {
        m_lastTranscript = *answer.text;
        m_model.setHasTranscript(true);
        metric(DictationMetric::transcriptionCompleted);
        expireTranscript(take);
        insert(*answer.text, take);
        return;
    }
    fail(answer.error.value_or(QStringLiteral("No speech found. Try again.")), true);
}

void DictationController::insert(const QString& text, const QUuid& take)
{
    setTask(TaskKind::insertion);
    if (!m_connection)
        return;
    if (m_practiceTarget) {
        const bool inserted = insertPractice(text);
        insertionFinished(take, inserted ? DictationMetric::insertionPasteVerified : DictationMetric::insertionBlocked);
        return;
    }
    if (!m_target) {
        insertionFinished(take, DictationMetric::insertionBlocked);
        return;
    }
    runInsertion(this, take, text, m_target, m_taskCancelled);
}

QCoro::Task<> DictationController::runInsertion(QPointer<DictationController> self, QUuid take, QString text,
                                                std::shared_ptr<FocusedInsertion> target,
                                                std::shared_ptr<bool> cancelled)
{
    // Named, not temporaries: g++ 12 destroys a temporary converted to a parameter of an
    // awaited coroutine call twice.
    const std::function<bool()> valid = [self, take, cancelled] {
        return self && !*cancelled && self->m_generation == take && self->m_connection;
    };
    const std::function<void()> beforePaste = [self, valid] {
        if (valid())
            self->resetPill();
    };
    const DictationMetric result = co_await target->insert(text, valid, beforePaste);
    if (self && !*cancelled && self->m_generation == take)
        self->insertionFinished(take, result);
}

bool DictationController::insertPractice(const QString& text)
{
    const PracticeTarget target = *m_practiceTarget;
    QPlainTextEdit* field = target.field;
    if (!field || !field->window()->isActiveWindow() || !field->hasFocus() || field->toPlainText() != target.text)
        return false;
    QTextCursor cursor = field->textCursor();
    if (cursor.selectionStart() != target.start || cursor.selectionEnd() != target.end)
        return false;
    resetPill();
    cursor.setPosition(target.start);
    cursor.setPosition(target.end, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    field->setTextCursor(cursor);
    return true;
}

void DictationController::insertionFinished(const QUuid& take, DictationMetric result)
{
    if (m_generation != take)
        return;
    metric(result);
    m_target.reset();
    m_practiceTarget.reset();
    if (m_connection) {
        DictationMessage finished;
        finished.operation = Op::finished;
        finished.id = uuidUpper(take);
        m_connection->send(finished);
    }
    m_shortcut.setBusy(false);
    clearTask();
    if (result == DictationMetric::insertionBlocked) {
        m_model.setPhase(Phase::ready);
        dismissAfter(take, m_env.timings.failureDismissal);
    }
}

void DictationController::cancel(bool report)
{
    if (report && busy())
        metric(DictationMetric::cancelled);
    const QUuid ending = m_generation;
    m_generation = QUuid::createUuid();
    clearTask();
    m_expiry.stop();
    m_dismissal.stop();
    if (const auto recorder = std::exchange(m_recorder, nullptr))
        recorder->cancel();
    m_meter.stop();
    deleteAudio();
    m_target.reset();
    m_practiceTarget.reset();
    m_lastTranscript.reset();
    m_model.setHasTranscript(false);
    m_authorizing = false;
    m_releaseRequested = false;
    m_shortcut.state.reset();
    m_shortcut.setBusy(false);
    resetPill();
    if (m_connection) {
        DictationMessage finished;
        finished.operation = Op::finished;
        finished.id = uuidUpper(ending);
        m_connection->send(finished);
    }
}

void DictationController::fail(const QString& message, bool retryRecording)
{
    metric(DictationMetric::failed);
    cancel(false);
    m_model.setMessage(message);
    m_model.setCanRetryRecording(retryRecording);
    m_model.setPhase(Phase::error);
    dismissAfter(m_generation, m_env.timings.failureDismissal);
}

void DictationController::deleteAudio()
{
    if (const auto path = std::exchange(m_audioPath, std::nullopt))
        QFile::remove(*path);
}

void DictationController::hideResult()
{
    m_dismissal.stop();
    resetPill();
}

void DictationController::dismissAfter(const QUuid& take, std::chrono::milliseconds after)
{
    m_dismissal.stop();
    m_dismissal.disconnect(this);
    m_dismissal.callOnTimeout(this, [this, take] {
        if (m_generation == take)
            hideResult();
    });
    m_dismissal.start(after);
}

void DictationController::expireTranscript(const QUuid& take)
{
    m_expiry.stop();
    m_expiry.disconnect(this);
    m_expiry.callOnTimeout(this, [this, take] {
        if (m_generation == take)
            cancel(true);
    });
    m_expiry.start(m_env.timings.transcriptExpiry);
}

void DictationController::copyLast()
{
    if (!m_lastTranscript)
        return;
    QGuiApplication::clipboard()->setText(*m_lastTranscript);
    metric(DictationMetric::copied);
    m_model.setPhase(Phase::copied);
    dismissAfter(m_generation, m_env.timings.copyDismissal);
}

} // namespace tessary

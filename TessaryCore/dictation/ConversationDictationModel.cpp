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
    co_await std::move(settling);
    auto reading = readRecording(path);
    std::optional<QByteArray> audio = co_await std::move(reading);
    if (!audio)
        throw std::runtime_error("the recording cannot be read");
    auto uploading = client->upload(std::move(token), id, std::move(*audio));
    co_return co_await std::move(uploading);
}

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
    : ConversationDictation(parent), m_recorder(std::move(recorder)), m_client(std::move(client)),
      m_services(std::move(services)), m_writer(std::move(directory))
{
    if (!m_services.clock)
        m_services.clock = &Clock::system();
}

ConversationDictationModel::~ConversationDictationModel()
{
    // The microphone is not left open for a chat that is gone; the take stays on disk.
    m_recorder->stop();
}

// ---- members ----

void ConversationDictationModel::setSendWhenReady(bool value)
{
    assign(m_sendWhenReady, value);
}

void ConversationDictationModel::setDraft(QString draft)
{
    assign(m_draft, std::move(draft));
    unblock();
}

void ConversationDictationModel::setState(State state)
{
    assign(m_state, state);
}

void ConversationDictationModel::setTake(std::optional<Take> take)
{
    // Every change of the take is announced: its submission and content drive the composer.
    m_take = std::move(take);
    // A take's submission never changes once made, so it is encoded for the file only once.
    if (!m_take || !m_take->submission)
        m_submission.reset();
    else if (!m_submission)
        m_submission = std::make_shared<TakeFileWriter::EncodedSubmission>(*m_take->submission);
    emit changed();
}

QString ConversationDictationModel::recordingPath() const
{
    return m_take ? QDir(directory()).filePath(m_take->recordingName()) : QString();
}

void ConversationDictationModel::stopWork()
{
    m_generation.advance();
    if (m_task)
        m_task->cancel();
    if (m_meterTask)
        m_meterTask->cancel();
    m_recorder->stop();
}

GenerationGuard ConversationDictationModel::currentWork(const CancellationToken& cancel) const
{
    return GenerationGuard(this, {&m_generation}).cancelledBy(cancel);
}

float ConversationDictationModel::levelFor(float power)
{
    if (!std::isfinite(power))
        return 0;
    return std::clamp((power + 60.0f) / 60.0f, 0.0f, 1.0f);
}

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
    m_levels.erase(m_levels.begin());
    m_levels.push_back(std::max(level, levelFloor));
    emit changed();
}

// ---- operations ----

void ConversationDictationModel::restoreTake(const std::optional<QUuid>& accountID,
                                             const std::optional<QString>& conversationID,
                                             const std::optional<QString>& token)
{
    if (!token) {
        reset(true);
        return;
    }
    // Not known yet (a launch before the conversation is open): nothing is bound, nothing removed.
    if (!accountID || !conversationID) {
        if (m_scope)
            reset(false);
        return;
    }
    const QString key = accountID->toString(QUuid::WithoutBraces).toUpper() + u':' + *conversationID;
    if (m_scope == key && m_token == token)
        return;
    reset(m_scope && *m_scope != key);
    assign(m_scope, std::optional<QString>(key));
    assign(m_token, token);

    m_writer.wait();
    // The writer is idle: a temporary file here is one a killed write left.
    PrivateFiles::removeInterruptedWrites(directory(), QLatin1String(ConversationDictationFiles::takeFileName));
    std::optional<Take> take = ConversationDictationFiles::read(directory());
    if (!take || take->scope != key) {
        m_writer.remove();
        return;
    }
    const QString draft = take->draft;
    const QUuid turn = take->turnID;
    setTake(std::move(take));
    assign(m_turnID, turn);
    setDraft(draft);
    setState(recoveredState(*m_take, QFileInfo::exists(recordingPath())));
}

void ConversationDictationModel::start()
{
    if (!m_scope || !m_token)
        return;
    if (m_state != State::idle && m_state != State::review && m_state != State::blocked
        && m_state != State::deliveryUncertain)
        return;
    if (hasPendingSubmission())
        return;
    discardTake();
    Take take;
    take.scope = *m_scope;
    take.id = QUuid::createUuid();
    take.turnID = QUuid::createUuid();
    take.originalDraft = m_draft;
    take.draft = m_draft;
    setTake(take);
    assign(m_turnID, take.turnID);
    saveTake();
    setState(State::permission);

    m_generation.advance();
    const CancellationToken cancel;
    m_task = cancel;
    runStart(currentWork(cancel));
}

void ConversationDictationModel::stop(bool sendWhenReady)
{
    if (m_state != State::recording)
        return;
    m_recorder->stop();
    if (m_meterTask)
        m_meterTask->cancel();
    m_meterTask.reset();
    setSendWhenReady(sendWhenReady);
    beginTranscription();
}

void ConversationDictationModel::cancel()
{
    if (hasPendingSubmission())
        return;
    stopWork();
    setSendWhenReady(false);
    const std::optional<Take> had = m_take;
    discardTake();
    if (had)
        setDraft(had->originalDraft);
    setState(State::idle);
}

void ConversationDictationModel::interrupt()
{
    setSendWhenReady(false);
    switch (m_state) {
    case State::permission: cancel(); return;
    case State::recording:
        m_recorder->stop();
        if (m_meterTask)
            m_meterTask->cancel();
        m_meterTask.reset();
        setState(State::saved);
        break;
    case State::transcribing:
        m_generation.advance();
        if (m_task)
            m_task->cancel();
        setState(State::saved);
        break;
    default: return;
    }
    if (m_take) {
        Take take = *m_take;
        take.recoveryReason = Recovery::savedRecording;
        setTake(std::move(take));
    }
    saveTake();
}

void ConversationDictationModel::reset(bool discardingTake)
{
    stopWork();
    if (discardingTake) {
        discardTake();
        setDraft(QString());
    }
    if (m_take)
        setTake(std::nullopt);
    assign(m_scope, std::optional<QString>());
    assign(m_token, std::optional<QString>());
    setSendWhenReady(false);
    setState(State::idle);
}

std::optional<ConversationDictationModel::Submission>
ConversationDictationModel::submit(QString text, std::vector<ConversationPreparedImage> attachments,
                                   std::optional<QuibbHandoff> context)
{
    if (!m_take) {
        setSendWhenReady(false);
        return std::nullopt;
    }
    const std::optional<Submission> existing = m_take->submission;
    if (!existing && text.size() > submissionUnits) {
        setSendWhenReady(false);
        return std::nullopt;
    }
    Submission submission =
        existing ? *existing : Submission{std::move(text), std::move(attachments), std::move(context)};
    if (!existing) {
        Take take = *m_take;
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

void ConversationDictationModel::confirmDelivery(const std::optional<QUuid>& turnID, bool delivered)
{
    if (!m_take || !m_take->submission || turnID != std::optional<QUuid>(m_take->turnID))
        return;
    if (delivered) {
        finishDelivery();
        return;
    }
    setState(State::deliveryUncertain);
    saveTake();
}

void ConversationDictationModel::unblock()
{
    if (m_state == State::blocked)
        setState(State::idle);
    saveTake();
}

void ConversationDictationModel::clearBlocked()
{
    if (m_state == State::blocked)
        setState(State::idle);
}

void ConversationDictationModel::saveTake()
{
    if (!m_take)
        return;
    if (m_take->draft != m_draft)
        m_take->draft = m_draft;
    m_writer.write(*m_take, m_submission);
}

// ---- shared with the tasks ----

void ConversationDictationModel::beginTranscription()
{
    if (!m_take || !m_token)
        return;
    m_generation.advance();
    if (m_task)
        m_task->cancel();
    setState(State::transcribing);
    Take take = *m_take;
    take.recoveryReason = Recovery::savedRecording;
    setTake(take);
    saveTake();
    const CancellationToken cancel;
    m_task = cancel;
    runTranscription(currentWork(cancel), *m_token, *m_take, cancel);
}

void ConversationDictationModel::fail(bool noSpeech)
{
    setState(noSpeech ? State::empty : State::failed);
    setSendWhenReady(false);
    if (m_take) {
        Take take = *m_take;
        take.recoveryReason = noSpeech ? Recovery::noSpeech : Recovery::transcriptionFailure;
        setTake(std::move(take));
    }
    saveTake();
}

void ConversationDictationModel::discardTake()
{
    if (m_take)
        setTake(std::nullopt);
    m_writer.remove();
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
    const std::shared_ptr<DictationRecorder> recorder = m_recorder;
    auto asking = recorder->requestPermission();
    auto granted = co_await guardedAwait(guard, std::move(asking));
    if (!granted || !m_take)
        co_return;
    if (!*granted) {
        discardTake();
        setState(State::blocked);
        co_return;
    }
    if (m_services.stopCallPlayback)
        m_services.stopCallPlayback();
    // The take's folder exists before the recorder writes into it.
    m_writer.wait();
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
    m_meterTask = meter;
    runMeter(meter);
}

QCoro::Task<> ConversationDictationModel::runMeter(CancellationToken cancel)
{
    const std::shared_ptr<DictationRecorder> recorder = m_recorder;
    Clock* clock = m_services.clock;
    if (cancel.isCancelled())
        co_return;
    for (;;) {
        const DictationRecorder::Meter meter = recorder->meter();
        assign(m_seconds, meter.seconds);
        pushLevel(levelFor(meter.power));
        if (m_seconds >= recordingLimitSeconds) {
            stop(false);
            co_return;
        }
        auto tick = clock->sleep(meterInterval, cancel);
        if (!co_await guardedAwait(this, std::move(tick), cancel))
            co_return;
    }
}

QCoro::Task<> ConversationDictationModel::runTranscription(GenerationGuard guard, QString token, Take take,
                                                           CancellationToken cancel)
{
    enum class Handler { firstRead, afterFailure, repeatedUpload, readAfterWait, afterNotFound };
    const std::shared_ptr<DictationRecorder> recorder = m_recorder;
    const std::shared_ptr<DictationClient> client = m_client;
    Clock* clock = m_services.clock;
    const QString path = recordingPath();

    DictationResult result;
    Handler handler = Handler::firstRead;
    int count = 0;
    bool failed = false;
    // A failed call's value rethrows its failure, which ends the transcription as failed.
    try {
        auto reading = client->transcription(token, take.id);
        auto read = co_await guardedAwait(guard, std::move(reading));
        if (!read)
            co_return;
        if (read.failed()) {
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
                ++count;
                final = count >= resultLimit;
            } else {
                count = 0;
            }
            if (final || result.status != u"processing")
                break;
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
    if (!guard.isCurrent())
        co_return;
    if (failed) {
        fail(false);
        co_return;
    }
    if (result.status != u"completed") {
        fail(result.error == std::optional<QString>(QStringLiteral("no_speech")));
        co_return;
    }
    const QString transcript = result.text.value_or(QString()).trimmed();
    if (transcript.isEmpty()) {
        fail(true);
        co_return;
    }
    QStringList parts;
    if (!take.originalDraft.isEmpty())
        parts << take.originalDraft;
    parts << transcript;
    setDraft(parts.join(u' '));
    if (m_take) {
        Take finished = *m_take;
        finished.finished = true;
        finished.draft = m_draft;
        setTake(std::move(finished));
        saveTake();
    }
    setState(State::review);
}

} // namespace tessary

#include "TessaryCore/dictation/ConversationDictationModel.h"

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
    ++m_generation;
    if (m_task)
        m_task->cancel();
    if (m_meterTask)
        m_meterTask->cancel();
    m_recorder->stop();
}

bool ConversationDictationModel::isCurrent(qint64 generation, const CancellationToken& cancel) const
{
    return m_generation == generation && !cancel.isCancelled();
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

    const qint64 generation = ++m_generation;
    const CancellationToken cancel;
    m_task = cancel;
    runStart(this, generation, cancel);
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
        ++m_generation;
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
    const qint64 generation = ++m_generation;
    if (m_task)
        m_task->cancel();
    setState(State::transcribing);
    Take take = *m_take;
    take.recoveryReason = Recovery::savedRecording;
    setTake(take);
    saveTake();
    const CancellationToken cancel;
    m_task = cancel;
    runTranscription(this, *m_token, *m_take, generation, cancel);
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

QCoro::Task<> ConversationDictationModel::runStart(QPointer<ConversationDictationModel> self, qint64 generation,
                                                   CancellationToken cancel)
{
    if (!self)
        co_return;
    const std::shared_ptr<DictationRecorder> recorder = self->m_recorder;
    auto asking = recorder->requestPermission();
    const bool granted = co_await std::move(asking);
    if (!self || !self->isCurrent(generation, cancel) || !self->m_take)
        co_return;
    if (!granted) {
        self->discardTake();
        self->setState(State::blocked);
        co_return;
    }
    if (self->m_services.stopCallPlayback)
        self->m_services.stopCallPlayback();
    // The take's folder exists before the recorder writes into it.
    self->m_writer.wait();
    bool started = true;
    try {
        auto starting = recorder->start(self->recordingPath());
        co_await std::move(starting);
    } catch (...) {
        started = false;
    }
    if (!self || !self->isCurrent(generation, cancel))
        co_return;
    if (!started) {
        self->fail(false);
        co_return;
    }
    self->setState(State::recording);
    const CancellationToken meter;
    self->m_meterTask = meter;
    runMeter(self, meter);
}

QCoro::Task<> ConversationDictationModel::runMeter(QPointer<ConversationDictationModel> self, CancellationToken cancel)
{
    if (!self)
        co_return;
    const std::shared_ptr<DictationRecorder> recorder = self->m_recorder;
    Clock* clock = self->m_services.clock;
    for (;;) {
        if (cancel.isCancelled() || !self)
            co_return;
        const DictationRecorder::Meter meter = recorder->meter();
        self->assign(self->m_seconds, meter.seconds);
        self->pushLevel(levelFor(meter.power));
        if (self->m_seconds >= recordingLimitSeconds) {
            self->stop(false);
            co_return;
        }
        auto tick = clock->sleep(meterInterval, cancel);
        co_await std::move(tick);
    }
}

QCoro::Task<> ConversationDictationModel::runTranscription(QPointer<ConversationDictationModel> self, QString token,
                                                           Take take, qint64 generation, CancellationToken cancel)
{
    if (!self)
        co_return;
    enum class Handler { firstRead, afterFailure, repeatedUpload, readAfterWait, afterNotFound };
    const std::shared_ptr<DictationRecorder> recorder = self->m_recorder;
    const std::shared_ptr<DictationClient> client = self->m_client;
    Clock* clock = self->m_services.clock;
    const QString path = self->recordingPath();
    const auto current = [&] { return self && self->isCurrent(generation, cancel); };

    DictationResult result;
    Handler handler = Handler::firstRead;
    int count = 0;
    bool failed = false;
    try {
        std::exception_ptr readError;
        try {
            auto reading = client->transcription(token, take.id);
            result = co_await std::move(reading);
        } catch (...) {
            readError = std::current_exception();
        }
        if (!current())
            co_return;
        if (readError) {
            if (!isNotFound(readError))
                std::rethrow_exception(readError);
            auto uploading = uploadRecording(recorder, client, token, take.id, path);
            result = co_await std::move(uploading);
            handler = Handler::afterNotFound;
        }
        for (;;) {
            if (!current())
                co_return;
            if ((handler == Handler::firstRead || handler == Handler::afterNotFound) && result.status == u"failed") {
                auto uploading = uploadRecording(recorder, client, token, take.id, path);
                result = co_await std::move(uploading);
                handler = Handler::afterFailure;
                if (!current())
                    co_return;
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
                if (!current())
                    co_return;
                auto reading = client->transcription(token, take.id);
                result = co_await std::move(reading);
                handler = Handler::readAfterWait;
            } else {
                auto uploading = uploadRecording(recorder, client, token, take.id, path);
                result = co_await std::move(uploading);
                handler = Handler::repeatedUpload;
            }
        }
    } catch (...) {
        failed = true;
    }
    if (!current())
        co_return;
    if (failed) {
        self->fail(false);
        co_return;
    }
    if (result.status != u"completed") {
        self->fail(result.error == std::optional<QString>(QStringLiteral("no_speech")));
        co_return;
    }
    const QString transcript = result.text.value_or(QString()).trimmed();
    if (transcript.isEmpty()) {
        self->fail(true);
        co_return;
    }
    QStringList parts;
    if (!take.originalDraft.isEmpty())
        parts << take.originalDraft;
    parts << transcript;
    self->setDraft(parts.join(u' '));
    if (self->m_take) {
        Take finished = *self->m_take;
        finished.finished = true;
        finished.draft = self->m_draft;
        self->setTake(std::move(finished));
        self->saveTake();
    }
    self->setState(State::review);
}

} // namespace tessary

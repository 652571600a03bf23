// Starting a keyboard dictation, and turning its recording into text.
#include "Tessary/features/dictation/QuilletModel.h"

#include "Tessary/api/QuilletAPI.h"

namespace tessary {

namespace {

// Carries a dictation from the keyboard's request to delivered text. start warms the engine and
// then either just activates the keyboard or records; finishRecording ends the capture and calls
// beginTranscription, which marks the session processing and launches runTranscription. That takes
// the text from the live stream, an earlier answer or an upload, and deliver stores it. The
// keyboard can change the bridge record during any co_await, so the phase is read again before
// results are committed. operationID_ names the transcription that owns the outcome, and a
// QPointer tells a resumed coroutine whether the model still exists.
const std::vector<Phase> requestedOnly{Phase::requested};

bool isCancellation(std::exception_ptr error)
{
    // Rethrowing is how the type behind an exception_ptr is found out.
    try {
        std::rethrow_exception(error);
    } catch (const QuilletCancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The reason a transport attempt ended with `error`.
RoradedReason transportReason(std::exception_ptr error, bool cancelled)
{
    // Cancellation wins over the error itself, since an aborted request may surface as some other
    // failure. An error that carries no QuilletProblem counts as a connection failure.
    if (cancelled)
        return RoradedReason::cancelled;
    const auto problem = QuilletProblem::in(error);
    return problem ? quilletProblemReason(*problem) : RoradedReason::connection;
}

} // namespace

// Asks the bridge and not current_, so a cancel written by the keyboard since the last pass
// already counts. A read failure passes through to the caller, which must be ready to catch it.
bool QuilletModel::isCurrent(const QUuid& id, const std::vector<Phase>& phases) const
{
    if (!isAdmitted() || !services_.bridge)
        return false;
    const BridgeState record = services_.bridge->read();
    return record.session && record.session->id == id && record.accountID == record.session->accountID
           && std::find(phases.begin(), phases.end(), record.session->phase) != phases.end();
}

// Can run again on later passes while the phase stays requested. A plain return therefore leaves
// the request waiting until it is 30 s old, whereas fail ends it at once.
QCoro::Task<> QuilletModel::start(DictationSession session)
{
    QPointer<QuilletModel> self(this);
    if (!services_.files || !services_.bridge || !isAdmitted())
        co_return;
    if (account_->userID != session.accountID)
        co_return;
    // A session without a practice fits. One with a practice needs that same practice still open
    // and the application in front.
    const auto practiceFits = [&] {
        return !session.practiceID
               || (keyboardPractice_ && keyboardPractice_->id == *session.practiceID && appActive());
    };
    if (!practiceFits()) {
        fail(session, QStringLiteral("expired"));
        co_return;
    }
    // The request is not failed here, so a later pass can start it if consent is given before it
    // expires.
    if (!hasVoiceConsent()) {
        if (appActive())
            assign(showVoiceConsent_, true);
        co_return;
    }
    if (services_.microphoneBusy && services_.microphoneBusy()) {
        fail(session, QStringLiteral("recording"));
        co_return;
    }
    if (services_.stopCallPlayback)
        services_.stopCallPlayback();

    std::exception_ptr error;
    try {
        if (!engineReady_) {
            // Only a cold engine needs the application in front. A warm one skips this whole
            // block, so a dictation can start while the application is in the background.
            if (!appActive())
                co_return;
            if (!services_.audio->hasInput()) {
                fail(session, QStringLiteral("microphone"));
                co_return;
            }
            if (!isCurrent(session.id, requestedOnly))
                co_return;
            co_await services_.audio->prepare();
            if (!self)
                co_return;
            // A failed read counts as no longer current, so the engine just prepared is stopped.
            // Left to the outer handler, the error would lead to startFailed, which calls finish
            // and not stop.
            bool still = false;
            try {
                still = isCurrent(session.id, requestedOnly);
            } catch (const std::exception&) {
            }
            if (!still) {
                co_await services_.audio->stop();
                co_return;
            }
            // Set only once the engine is prepared and the request still stands, because
            // refreshFromBridge writes heartbeats on the strength of this flag.
            engineReady_ = true;
            deadline_ = now() + warmPeriod;
        }
        if (!isCurrent(session.id, requestedOnly))
            co_return;

        if (session.source == Source::keyboard && session.activationOnly == true) {
            if (!appActive())
                co_return;
            // An activation restarts the warm period even if the engine was warm already: with 20
            // s left, the keyboard gets the full 300 s again.
            deadline_ = now() + warmPeriod;
            const ReferenceTime at = now();
            const std::optional<ReferenceTime> deadline = deadline_;
            const bool activated = services_.bridge->change([&](BridgeState& record) {
                // Checked again inside the change, since the keyboard may have written between the
                // isCurrent read above and this point.
                if (!record.session || record.session->id != session.id || record.accountID != session.accountID
                    || record.session->phase != Phase::requested)
                    return false;
                record.session->phase = Phase::activated;
                // Starts the activation window that refreshFromBridge measures: activated at
                // second 100, the session fails as expired from second 110 on.
                record.session->activatedAt = at;
                record.session->updatedAt = at;
                record.heartbeat = at;
                record.idleDeadline = deadline;
                return true;
            });
            if (!activated)
                co_return;
            assign(current_, services_.bridge->read().session);
            assign(isWarm_, true);
            assign(showKeyboardReturnHint_, true);
            // A request made at 12.0 s and answered at 13.25 s gives 1250 ms. A creation time
            // ahead of our clock gives 0, not a negative wait.
            const auto waited = static_cast<qint64>(std::max(0.0, now().secondsSince(session.createdAt)) * 1000);
            record(RoradedEvent::activation, RoradedOutcome::ready, session,
                   {.warm = engineReady_, .durationMS = waited});
            updateTicker();
            co_return;
        }

        // Warming the engine may have suspended this coroutine, so the practice can have been
        // closed and the account changed since the first checks.
        if (!practiceFits()) {
            fail(session, QStringLiteral("expired"));
            co_return;
        }
        if (!account_ || account_->userID != session.accountID)
            co_return;

        std::shared_ptr<DictationStreaming> stream;
        const QUuid attempt = QUuid::createUuid();
        if (services_.openStream) {
            stream = services_.openStream(session.id, account_->token, session.style);
            // Stored before the recording starts, so that code running during the co_await below
            // can find the stream and cancel it. The attempt id ties the started event to the
            // outcome reported by runTranscription.
            if (stream)
                liveStream_ = LiveStream{session.id, stream, attempt};
        }
        // Stays empty without a stream. The recording is given its file path in both cases, and
        // that file is what an upload reads later.
        QuilletAudioCapture::Chunks chunks;
        if (stream)
            chunks = [stream](const QByteArray& chunk) { stream->send(chunk); };
        co_await services_.audio->record(services_.files->recordingPath(session.id), std::move(chunks));
        if (!self)
            co_return;
        // The request was withdrawn while the microphone was opening. Stream, capture and file are
        // undone, but the engine stays warm for another 300 s.
        if (!isCurrent(session.id, requestedOnly)) {
            if (stream)
                stream->cancel();
            // Another stream may have taken the slot during the co_await; only our own is cleared.
            if (liveStream_ && liveStream_->stream == stream)
                liveStream_.reset();
            co_await services_.audio->finish();
            if (!self)
                co_return;
            services_.files->removeRecording(session.id);
            deadline_ = now() + warmPeriod;
            co_return;
        }
        // Set before the bridge is written: if the keyboard cancelled just now, the change below
        // does nothing, and the cancelled branch of refreshFromBridge still sees a recording to
        // end.
        recordingStarted_ = now();
        // No idle deadline applies while recording; finishRecording sets a new one.
        deadline_.reset();
        const ReferenceTime at = now();
        std::optional<DictationSession> recording;
        services_.bridge->change([&](BridgeState& record) {
            if (!record.session || record.session->id != session.id || record.session->phase != Phase::requested)
                return;
            record.session->phase = Phase::recording;
            record.session->updatedAt = at;
            record.heartbeat = at;
            record.idleDeadline.reset();
            recording = record.session;
        });
        if (recording)
            assign(current_, recording);
        if (stream)
            record(RoradedEvent::transport, RoradedOutcome::started, session,
                   {.warm = engineReady_, .transport = RoradedTransport::websocket, .attemptID = attempt});
        updateTicker();
    } catch (...) {
        // A handler cannot contain co_await, so the error is kept and dealt with after the block.
        error = std::current_exception();
    }
    if (error && self)
        co_await startFailed(std::move(session), error);
}

QCoro::Task<> QuilletModel::startFailed(DictationSession session, std::exception_ptr error)
{
    QPointer<QuilletModel> self(this);
    dropLiveStream();
    // The capture ends before its file is removed below.
    co_await services_.audio->finish();
    if (!self)
        co_return;
    if (services_.files)
        services_.files->removeRecording(session.id);
    fail(session, QStringLiteral("recording"));
    const auto problem = QuilletProblem::in(error);
    // Just these two concern the account and go on to handleFailure; for other errors the failed
    // session is the whole response.
    if (problem == QuilletAPIProblem::signedOut || problem == QuilletAPIProblem::access)
        handleFailure(error);
}

QCoro::Task<> QuilletModel::finishRecording(DictationSession session)
{
    QPointer<QuilletModel> self(this);
    co_await services_.audio->finish();
    if (!self)
        co_return;
    recordingStarted_.reset();
    // The engine stays warm after a dictation: finished at second 1000, it is due for release at
    // 1300.
    deadline_ = now() + warmPeriod;
    try {
        // The keyboard may have cancelled while the capture was ending. If the bridge cannot be
        // read, the phase stays finishRequested and a later pass comes here again.
        if (!isCurrent(session.id, {Phase::finishRequested}))
            co_return;
    } catch (const std::exception&) {
        co_return;
    }
    // Audio that was not fully written is reported as interrupted and not transcribed in part.
    if (services_.audio->writeFailed())
        fail(session, QStringLiteral("interrupted"));
    else
        beginTranscription(session, false);
}

// Moves the session to processing and starts the task that fetches its text. The early returns
// leave the phase as it is, so a later pass can try again, for instance after consent is given.
void QuilletModel::beginTranscription(const DictationSession& session, bool retry)
{
    if (!account_ || account_->userID != session.accountID || !services_.bridge || !services_.files)
        return;
    if (!hasVoiceConsent()) {
        if (appActive())
            assign(showVoiceConsent_, true);
        return;
    }
    std::shared_ptr<DictationStreaming> stream;
    // A retry does not use the live stream, and neither does a stream opened for another session.
    if (!retry && liveStream_ && liveStream_->id == session.id)
        stream = liveStream_->stream;
    const std::optional<QUuid> attempt = liveStream_ ? std::optional<QUuid>(liveStream_->attemptID) : std::nullopt;
    // From here the stream belongs to this call and then to the task, so the failure path below
    // has to cancel it itself.
    liveStream_.reset();

    const QUuid operationID = QUuid::createUuid();
    std::optional<DictationSession> processing;
    try {
        const ReferenceTime at = now();
        const std::optional<ReferenceTime> deadline = engineReady_ ? deadline_ : std::nullopt;
        services_.bridge->change([&](BridgeState& record) {
            if (!record.session || record.session->id != session.id)
                return;
            // The time of the session's last change, not the present one, so the time spent ending
            // the capture is left out. A retry keeps the value of the first attempt.
            if (!retry)
                record.session->finishedAt = session.updatedAt;
            record.session->phase = Phase::processing;
            record.session->failure.reset();
            record.session->updatedAt = at;
            record.idleDeadline = deadline;
            processing = record.session;
        });
    } catch (const std::exception&) {
        if (stream)
            stream->cancel();
        fail(session, QStringLiteral("transcription"));
        return;
    }
    if (processing)
        assign(current_, processing);
    // A previous task no longer owns the operation; it drops its result when it sees the new id.
    CancellationToken cancel;
    // Both are set before the call below, because a QCoro task runs at once up to its first
    // suspension and relies on operationID_ being its own.
    operation_ = cancel;
    operationID_ = operationID;
    runTranscription(QPointer<QuilletModel>(this), operationID, retry, stream, session, attempt, *account_, cancel);
    updateTicker();
}

// Compares tokens, not users, so a result requested with an earlier token is dropped even if the
// same person has signed in again.
bool QuilletModel::stillWanted(const QuilletAccount& account) const
{
    return account_ && account_->token == account.token && hasVoiceConsent();
}

// Static and fed by value, since the caller's session and account may be gone when it resumes.
// Sources are tried in order: live stream or, on a retry, the service's earlier answer; then an
// upload; then polling. The result is delivered, reported as a failure or dropped silently.
QCoro::Task<> QuilletModel::runTranscription(QPointer<QuilletModel> self, QUuid operationID, bool retry,
                                             std::shared_ptr<DictationStreaming> stream, DictationSession session,
                                             std::optional<QUuid> streamAttemptID, QuilletAccount account,
                                             CancellationToken cancel)
{
    if (!self)
        co_return;
    const std::shared_ptr<QuilletAPI> api = self->services_.api;
    const QuilletPrivateStore files = *self->services_.files;
    // Names the path the text finally came by. It starts as the first source tried and becomes
    // httpUpload as soon as an upload is made.
    RoradedTransport transport = retry ? RoradedTransport::httpRecovery : RoradedTransport::websocket;
    std::optional<QuilletTranscription> result;
    std::exception_ptr failure;
    bool silent = false;
    const auto observe = [&](RoradedOutcome outcome, std::optional<RoradedReason> reason, RoradedTransport via,
                             std::optional<QUuid> attempt) {
        if (self)
            self->record(RoradedEvent::transport, outcome, session,
                         {.reason = reason, .warm = self->engineReady_, .transport = via, .attemptID = attempt});
    };
    // The checks before any upload: the account, the consent and the session are still this dictation's.
    const auto mayUpload = [&] {
        // The pointer is tested first because the other two checks go through it. A bridge read
        // failure is thrown from here and ends up as a transcription failure.
        return self && self->stillWanted(account) && self->isCurrent(session.id, {Phase::processing});
    };
    // Uploads the recording, recording the attempt.
    const auto upload = [&]() -> QCoro::Task<QuilletTranscription> {
        const QUuid attempt = QUuid::createUuid();
        observe(RoradedOutcome::started, std::nullopt, RoradedTransport::httpUpload, attempt);
        std::exception_ptr error;
        QuilletTranscription answer;
        try {
            auto uploading =
                api->uploadFile(session.id, files.recordingPath(session.id), account.token, session.style, cancel);
            answer = co_await std::move(uploading);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            const bool cancelled = cancel.isCancelled();
            observe(cancelled ? RoradedOutcome::cancelled : RoradedOutcome::failed, transportReason(error, cancelled),
                    RoradedTransport::httpUpload, attempt);
            std::rethrow_exception(error);
        }
        // A status such as processing is reported as ready: the upload was answered, but the text
        // has still to be polled for.
        const RoradedOutcome outcome = answer.status == u"completed" ? RoradedOutcome::succeeded
                                       : answer.status == u"failed"  ? RoradedOutcome::failed
                                                                     : RoradedOutcome::ready;
        observe(outcome, answer.error == u"no_speech" ? std::optional(RoradedReason::noSpeech) : std::nullopt,
                RoradedTransport::httpUpload, attempt);
        co_return answer;
    };

    try {
        if (stream) {
            std::optional<QuilletTranscription> streamed;
            std::exception_ptr streamError;
            try {
                auto finishing = stream->finish();
                streamed = co_await std::move(finishing);
                // A cancel that arrives while the stream is finishing turns even a good answer
                // into a cancellation.
                if (cancel.isCancelled())
                    throw QuilletCancelled();
            } catch (...) {
                streamError = std::current_exception();
            }
            if (!self)
                co_return;
            if (!streamError) {
                const bool noSpeech = streamed->error == u"no_speech";
                observe(noSpeech ? RoradedOutcome::failed : RoradedOutcome::succeeded,
                        noSpeech ? std::optional(RoradedReason::noSpeech) : std::nullopt, RoradedTransport::websocket,
                        streamAttemptID);
                stream->cancel();
                if (noSpeech)
                    throw QuilletProblem(QuilletAPIProblem::noSpeech);
                // A streamed answer with status failed is kept here too; uploadFirst then sends
                // the recording.
                result = streamed;
            } else {
                const bool cancelled = cancel.isCancelled();
                observe(cancelled ? RoradedOutcome::cancelled : RoradedOutcome::failed,
                        transportReason(streamError, cancelled), RoradedTransport::websocket, streamAttemptID);
                stream->cancel();
                if (cancelled)
                    throw QuilletCancelled();
                const auto problem = QuilletProblem::in(streamError);
                // An upload would use the same token and the same audio, so these three end the
                // attempt. After other errors result stays empty, which makes uploadFirst true.
                if (problem == QuilletAPIProblem::signedOut || problem == QuilletAPIProblem::access
                    || problem == QuilletAPIProblem::noSpeech)
                    std::rethrow_exception(streamError);
                observe(RoradedOutcome::fallback, RoradedReason::connection, RoradedTransport::httpUpload,
                        std::nullopt);
            }
        } else if (retry) {
            try {
                auto asking = api->transcription(session.id, account.token, cancel);
                result = co_await std::move(asking);
            } catch (const QuilletProblem& problem) {
                // Other QuilletProblem errors are swallowed, since the recording can still be
                // uploaded.
                if (problem.problem() == QuilletAPIProblem::signedOut || problem.problem() == QuilletAPIProblem::access)
                    throw;
            }
            if (!self)
                co_return;
        }

        Clock& clock = self->clock();
        std::chrono::milliseconds deadline{0};
        // No result, failed, or processing with a retry delay of 0 means upload. Processing with a
        // delay of 2 goes straight to polling, and completed skips both.
        const bool uploadFirst = !result || result->status == u"failed"
                                 || (result->status == u"processing" && result->retry_after_seconds == 0);
        if (uploadFirst) {
            if (cancel.isCancelled())
                throw QuilletCancelled();
            if (!mayUpload()) {
                // Silent means that the session has moved on, so neither a text nor a failure may
                // be written to it.
                silent = true;
            } else {
                if (!files.recordingExists(session.id))
                    throw QuilletProblem(QuilletAPIProblem::unavailable);
                transport = RoradedTransport::httpUpload;
                result = co_await upload();
                if (!self)
                    co_return;
            }
        }
        if (!silent) {
            // Counted from here, so a slow upload before this point does not shorten the polling.
            deadline = clock.monotonic() + std::chrono::seconds(125);
            bool uploadedWhilePolling = false;
            // result holds a value here: without one, uploadFirst either filled it, threw or set
            // silent.
            while (!silent && result->status == u"processing" && clock.monotonic() < deadline) {
                co_await clock.sleep(std::chrono::seconds(1), cancel);
                if (!self)
                    co_return;
                if (cancel.isCancelled())
                    throw QuilletCancelled();
                auto asking = api->transcription(session.id, account.token, cancel);
                result = co_await std::move(asking);
                if (!self)
                    co_return;
                // The service may ask for the audio again. That is answered once in this loop, so
                // a dictation is uploaded at most twice; after that the loop only asks.
                if (result->status == u"processing" && result->retry_after_seconds == 0 && !uploadedWhilePolling
                    && files.recordingExists(session.id)) {
                    if (!mayUpload()) {
                        silent = true;
                        break;
                    }
                    transport = RoradedTransport::httpUpload;
                    result = co_await upload();
                    if (!self)
                        co_return;
                    uploadedWhilePolling = true;
                }
            }
            if (cancel.isCancelled())
                throw QuilletCancelled();
        }
        if (!silent) {
            // Last check before anything is committed. A newer transcription has its own
            // operationID_, and this older result must not overwrite it.
            if (self->operationID_ != operationID || !self->isCurrent(session.id, {Phase::processing})
                || !self->stillWanted(account))
                silent = true;
        }
        if (!silent) {
            // Completed with an empty text is not delivered but reported as unavailable, and so is
            // a session still processing after the 125 s.
            if (result && result->status == u"completed" && result->text && !result->text->isEmpty())
                self->deliver(session, account, *result->text, transport, operationID);
            else if (result && result->error == u"no_speech")
                throw QuilletProblem(QuilletAPIProblem::noSpeech);
            else
                throw QuilletProblem(QuilletAPIProblem::unavailable);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A failure of a superseded transcription is dropped, as the session now belongs to the newer
    // one.
    if (failure && self->operationID_ == operationID) {
        bool current = false;
        try {
            current = self->isCurrent(session.id, {Phase::processing});
        } catch (const std::exception&) {
        }
        if (current) {
            const auto problem = QuilletProblem::in(failure);
            const bool noSpeech = problem == QuilletAPIProblem::noSpeech;
            // The same audio would again contain no speech. After other failures the file is left
            // here, so that a retry can upload it.
            if (noSpeech)
                files.removeRecording(session.id);
            const RoradedReason reason = isCancellation(failure) ? RoradedReason::cancelled
                                         : problem               ? quilletProblemReason(*problem)
                                                                 : RoradedReason::transcription;
            self->fail(session, noSpeech ? QStringLiteral("noSpeech") : QStringLiteral("transcription"), reason,
                       transport);
            if (problem == QuilletAPIProblem::signedOut || problem == QuilletAPIProblem::access)
                self->handleFailure(failure);
        }
    }
    // An older task ending late must not clear the token of a newer one. Clearing operation_ is
    // also what lets refreshFromBridge start a retry.
    if (self->operationID_ == operationID) {
        self->operation_.reset();
        self->operationID_.reset();
        self->updateTicker();
    }
}

void QuilletModel::deliver(const DictationSession& session, const QuilletAccount& account, const QString& text,
                           RoradedTransport transport, const QUuid& operationID)
{
    Q_UNUSED(operationID);
    const QuilletPrivateStore& files = *services_.files;
    // The new text goes first and replaces an entry with the same id: with B, A stored, delivering
    // A again gives A, B and no duplicate.
    std::vector<QuilletHistoryEntry> entries{{session.id, session.createdAt, text}};
    for (const QuilletHistoryEntry& entry : history_)
        if (entry.id != session.id)
            entries.push_back(entry);
    entries = firstHistoryEntries(entries);
    std::optional<DictationSession> completed;
    const ReferenceTime at = now();
    // 2: not this dictation any more; 1: from the keyboard; 0: from the application.
    const int outcome = services_.bridge->change([&](BridgeState& record) {
        if (!record.session || record.session->id != session.id || record.session->phase != Phase::processing
            || record.accountID != session.accountID)
            return 2;
        // Saved inside the bridge change and before complete, so a session is not marked completed
        // while its text is absent from the recents. A failed write throws, and runTranscription
        // handles it.
        if (!files.saveHistory(account.userID, entries))
            throw std::runtime_error("recents cannot be written");
        record.session->transport = transport;
        record.session->complete(text, at);
        completed = record.session;
        return record.session->source == Source::keyboard ? 1 : 0;
    });
    // Nothing is published and the recording is left alone, because the session was cancelled or
    // replaced in the meantime.
    if (outcome == 2)
        return;
    assign(current_, completed);
    record(RoradedEvent::dictation, RoradedOutcome::succeeded, session, {.warm = engineReady_, .transport = transport});
    assign(history_, std::move(entries));
    if (outcome == 1) {
        // Only a dictation made from the keyboard sets this, and it is stored in the settings so
        // that it outlasts the process.
        services_.defaults->setValue(QStringLiteral("keyboardDictationEverUsed"), true);
        assign(hasUsedKeyboardDictation_, true);
    }
    // Done last, once the text is in both the recents and the bridge; until then the recording is
    // what a retry would need.
    files.removeRecording(session.id);
}

} // namespace tessary

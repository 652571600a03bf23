// Creation, the event stream with its reconnection, stop, background lease, reset, new chat.
#include "TessaryCore/conversation/store/ConversationStore.h"

#include "TessaryCore/conversation/store/ConversationEventReader.h"
#include "TessaryCore/net/APIError.h"

#include <algorithm>

namespace tessary {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// How long an opening may go without a connection before the initial history is recovered
// separately.
constexpr seconds kConnectCheckDelay{2};
// With the doubling in `runStream`, the waits are 1, 2, 4, 8, 15 and then 15 seconds each time.
constexpr seconds kLongestReconnectWait{15};
// A connected stream with nothing to say for this long that then ends was closed by its own idle
// time-out (120 s of silence), not broken: it opens again at once, without a reconnecting state.
constexpr seconds kQuietStreamSpell{100};

} // namespace

ConversationStore::ConversationStore(std::shared_ptr<ConversationClient> client, Diagnostics diagnostics, Clock& clock,
                                     QObject* parent)
    : QObject(parent), client_(std::move(client)), diagnostics_(std::move(diagnostics)), clock_(clock)
{
}

ConversationStore::~ConversationStore()
{
    // Suspended work finds the store gone when it resumes; cancelling closes an open stream now.
    for (const auto& task : {streamTask_, connectCheck_, historyTask_, snapshotTask_}) {
        if (task)
            task->cancel();
    }
}

QCoro::Task<> ConversationStore::start(QString token)
{
    // Another token means another account's data, so everything is cleared before the new token is
    // stored. With the same token, a running stream is left as it is.
    if (!token_ || *token_ != token) {
        reset();
        assign(token_, std::optional(token), Field::token);
    }
    assign(connectionRequested_, true, Field::connectionRequested);
    if (streamTask_ || (session_ && session_->status == u"failed"))
        co_return;
    auto task = StoreTaskHandle::make();
    // The handle is stored before `runStream` is called, because that coroutine runs at once up to
    // its first suspension and may already clear `streamTask_` on the way.
    assign(streamTask_, task, Field::streamTask);
    runStream(token, streamGuard(), task);
}

// Looks up the session if nothing is loaded yet, asks for a snapshot, then opens the stream again
// and again until it is cancelled, outdated or unauthorized. After each suspension the store may
// be gone or the stream replaced, so guard and task are asked before members are touched.
QCoro::Task<> ConversationStore::runStream(QString token, GenerationGuard stream, StoreTask task)
{
    auto current = [&] { return stream.isCurrent(); };

    if (!loaded_) {
        assign(isLoadingInitial_, true, Field::isLoadingInitial);
        auto request = client_->conversationSession(token);
        auto looked = co_await guardedAwait(stream, std::move(request));
        if (looked.failed()) {
            assign(errorMessage_, std::optional<QString>(QStringLiteral("Unable to connect to Quibb. Try again.")),
                   Field::errorMessage);
            assign(isLoadingInitial_, false, Field::isLoadingInitial);
            // `start` returns early while a stream task is set, so without this a later attempt
            // would do nothing.
            assign(streamTask_, StoreTask{}, Field::streamTask);
        }
        if (!looked || looked.failed() || task->isCancelled())
            co_return;
        assign(bootstrapSessionID_, std::optional(looked->id), Field::bootstrapSessionID);
    }

    if (!current() || (!session_ && !bootstrapSessionID_)) {
        // By now `streamTask_` may belong to a later start, so it is cleared only while the guard
        // still owns the stream.
        if (stream.owns() && streamTask_)
            assign(streamTask_, StoreTask{}, Field::streamTask);
        co_return;
    }

    loadSnapshot(token);
    if (task->isCancelled())
        co_return;
    seconds delay{1};

    if (!current())
        co_return;
    bool reopening = false;
    for (;;) {
        // Skipped on the first pass and after a quiet spell, so those openings neither wait nor
        // show an interruption.
        if (reopening) {
            // Reconnect after the backoff wait.
            if (!current() || task->isCancelled())
                co_return;
            recoverInitialHistory();
            connectionInterrupted();
            co_await waitOrCancel(delay, task);
            if (!stream.ownerAlive() || task->isCancelled())
                co_return;
            // Doubled after the wait, for the next one; a `ready` event sets it back to one
            // second.
            delay = std::min(delay * 2, kLongestReconnectWait);
            if (!current())
                co_return;
        }
        reopening = true;

        assign(subscribedSessionID_, currentSessionID(), Field::subscribedSessionID);
        // Each opening has its own check, cancelled as soon as the reading ends, so that it cannot
        // act during a later opening.
        const StoreTask check = startConnectCheck(stream);

        // Lives for one pass of the loop: its destructor closes the connection before the next
        // pass waits or opens another.
        ConversationEventReader reader(*client_, token, task);
        ConversationEventReader::Outcome outcome = ConversationEventReader::Outcome::ended;
        bool ready = false;
        auto lastEvent = clock_.monotonic();
        for (;;) {
            std::optional<ConversationEvent> event;
            outcome = co_await reader.next(event);
            if (!event)
                break;
            // The event may have been queued before the stream was replaced; it is dropped so that
            // it cannot change newer state.
            if (task->isCancelled() || !current()) {
                check->cancel();
                co_return;
            }
            lastEvent = clock_.monotonic();
            receive(*event);
            if (event->type == u"ready") {
                delay = seconds{1};
                ready = true;
            }
        }
        check->cancel();
        if (!stream.ownerAlive())
            co_return;
        // Quiet all along: open it again now; a reopening that fails goes through the waits.
        const bool quiet = ready && clock_.monotonic() - lastEvent >= kQuietStreamSpell;
        // With the last event at 5 s, an end at 125 s follows 120 s of silence and reopens at
        // once, while an end at 60 s follows only 55 s and waits first. An opening that never got
        // `ready` waits however long it lasted.
        reopening = !quiet;

        switch (outcome) {
        // Trying again with the same token would be refused again, so the loop ends here. Clearing
        // the task lets a later `start` open a new stream.
        case ConversationEventReader::Outcome::unauthorized:
            if (current() && !task->isCancelled()) {
                assign(isConnected_, false, Field::isConnected);
                assign(isLoadingInitial_, false, Field::isLoadingInitial);
                assign(errorMessage_,
                       std::optional<QString>(QStringLiteral("Sign in again to connect to your assistant.")),
                       Field::errorMessage);
                assign(streamTask_, StoreTask{}, Field::streamTask);
            }
            co_return;
        case ConversationEventReader::Outcome::cancelled: co_return;
        case ConversationEventReader::Outcome::ended:
        case ConversationEventReader::Outcome::failed: break;
        }
    }
}

QCoro::Task<> ConversationStore::waitOrCancel(milliseconds duration, StoreTask task)
{
    // Cancelling the task ends the clock's wait itself, so a stopped stream leaves no timer behind.
    const CancellationToken cancel;
    const quint64 hook = task->onCancel([cancel] { cancel.cancel(); });
    // Beyond this wait only the coroutine's own `task` and `hook` are used, so it can finish even
    // if the store is destroyed meanwhile.
    co_await clock_.sleep(duration, cancel);
    task->forget(hook);
}

StoreTask ConversationStore::startConnectCheck(const GenerationGuard& stream)
{
    auto task = StoreTaskHandle::make();
    // Kept in the member too, so that the destructor can cancel the check; the returned handle
    // serves the stream loop.
    connectCheck_ = task;
    runConnectCheck(stream, task);
    return task;
}

QCoro::Task<> ConversationStore::runConnectCheck(GenerationGuard stream, StoreTask task)
{
    co_await waitOrCancel(kConnectCheckDelay, task);
    // The order matters: `isConnected_` belongs to the store and may be read only once the task
    // and the guard have shown that the store is still there.
    if (task->isCancelled() || !stream.isCurrent() || isConnected_)
        co_return;
    recoverInitialHistory();
}

void ConversationStore::connectionInterrupted()
{
    assign(interrupted_, true, Field::interrupted);
    assign(isConnected_, false, Field::isConnected);
    assign(isLoadingInitial_, false, Field::isLoadingInitial);
}

// Ends all reading but keeps the token, session and messages, so that a later `start` with the
// same token continues from them.
void ConversationStore::stop()
{
    assign(connectionRequested_, false, Field::connectionRequested);
    // Advanced before the cancelling, so that history work which resumes finds its generation
    // outdated and does not write its result.
    advance(historyGeneration_, Field::historyGeneration);
    if (historyTask_)
        historyTask_->cancel();
    assign(historyTask_, StoreTask{}, Field::historyTask);
    if (snapshotTask_)
        snapshotTask_->cancel();
    assign(snapshotTask_, StoreTask{}, Field::snapshotTask);
    assign(reading_, false, Field::reading);
    assign(queued_, false, Field::queued);
    assign(resetNeeded_, false, Field::resetNeeded);
    assign(isLoadingInitial_, false, Field::isLoadingInitial);
    assign(isLoadingOlder_, false, Field::isLoadingOlder);
    closeStream();
}

void ConversationStore::closeStream()
{
    // Comes before the cancel for the same reason: whatever the cancel wakes already belongs to an
    // old stream.
    advance(streamGeneration_, Field::streamGeneration);
    if (streamTask_)
        streamTask_->cancel();
    assign(streamTask_, StoreTask{}, Field::streamTask);
    assign(subscribedSessionID_, std::nullopt, Field::subscribedSessionID);
    assign(isConnected_, false, Field::isConnected);
}

void ConversationStore::stopForBackground()
{
    assign(backgroundStopPending_, true, Field::backgroundStopPending);
    // While a voice activity holds the lease the stop is only noted, and `releaseVoiceActivity`
    // carries it out.
    if (!voiceActivityLease_)
        stop();
}

void ConversationStore::resumeFromBackground()
{
    // Only withdraws a stop that is still pending. A stream that was already closed stays closed
    // until `start` is called.
    assign(backgroundStopPending_, false, Field::backgroundStopPending);
}

QUuid ConversationStore::retainForVoiceActivity()
{
    const QUuid lease = QUuid::createUuid();
    // A new lease replaces the one before it, so releasing the older one no longer has an effect.
    assign(voiceActivityLease_, std::optional(lease), Field::voiceActivityLease);
    return lease;
}

void ConversationStore::releaseVoiceActivity(const QUuid& lease)
{
    // Also covers a second release and a release after `reset`, which clears the lease.
    if (voiceActivityLease_ != lease)
        return;
    assign(voiceActivityLease_, std::nullopt, Field::voiceActivityLease);
    if (backgroundStopPending_)
        stop();
}

void ConversationStore::clearActivity()
{
    assign(progress_, std::nullopt, Field::progress);
    assign(requestAccepted_, false, Field::requestAccepted);
    assign(activities_, std::vector<ConversationActivity>{}, Field::activities);
    assign(liveActivities_, std::vector<ConversationActivity>{}, Field::liveActivities);
    assign(activityTurnID_, std::nullopt, Field::activityTurnID);
    assignAlways(turnResult_, std::nullopt, Field::turnResult);
}

// Returns the store to its state before any token was set. `isResetting_` is left alone, because
// `startNewChat` calls this midway and must keep a second call out until it is done.
void ConversationStore::reset()
{
    assign(voiceActivityLease_, std::nullopt, Field::voiceActivityLease);
    assign(backgroundStopPending_, false, Field::backgroundStopPending);
    assign(voiceCalls_, std::vector<ConversationVoiceTranscript>{}, Field::voiceCalls);
    assign(browsers_, std::vector<ConversationBrowser>{}, Field::browsers);
    clearItemOrder();
    clearItemIndices();
    assign(finishedBrowserTurns_, QSet<QString>{}, Field::finishedBrowserTurns);
    // Runs before the data is cleared, so that the stream, history and snapshot work is cancelled
    // and outdated by then.
    stop();
    advance(generation_, Field::generation);
    assign(token_, std::nullopt, Field::token);
    setMessagesFrom(0, {});
    assign(uploads_, std::vector<ConversationFile>{}, Field::uploads);
    assign(earlierDownloads_, std::vector<ConversationFile>{}, Field::earlierDownloads);
    assign(session_, std::nullopt, Field::session);
    assign(liveSession_, std::nullopt, Field::liveSession);
    assign(liveIDs_, QSet<QString>{}, Field::liveIDs);
    assign(liveArtifacts_, std::vector<ConversationFile>{}, Field::liveArtifacts);
    assign(savedEarlierDownloads_, std::vector<ConversationFile>{}, Field::savedEarlierDownloads);
    downloadsStale_ = true;
    clearActivity();
    assign(environmentStatus_, std::nullopt, Field::environmentStatus);
    assign(reconnectTerminals_, QHash<QString, QString>{}, Field::reconnectTerminals);
    assign(waitingForReply_, std::nullopt, Field::waitingForReply);
    assign(interrupted_, false, Field::interrupted);
    assign(oldestID_, std::nullopt, Field::oldestID);
    assign(drafts_, QHash<QUuid, ConversationMessage>{}, Field::drafts);
    assign(confirmedDrafts_, QSet<QUuid>{}, Field::confirmedDrafts);
    // Makes the next `runStream` look up the session again instead of going straight to the
    // stream.
    assign(loaded_, false, Field::loaded);
    assign(loadedSessionID_, std::nullopt, Field::loadedSessionID);
    assign(bootstrapSessionID_, std::nullopt, Field::bootstrapSessionID);
    assign(reading_, false, Field::reading);
    assign(queued_, false, Field::queued);
    assign(resetNeeded_, false, Field::resetNeeded);
    assign(cancelAcknowledged_, false, Field::cancelAcknowledged);
    assign(isLoadingInitial_, false, Field::isLoadingInitial);
    assign(isLoadingOlder_, false, Field::isLoadingOlder);
    assign(hasMoreBefore_, false, Field::hasMoreBefore);
    assign(isSending_, false, Field::isSending);
    assign(isCancelling_, false, Field::isCancelling);
    assign(errorMessage_, std::nullopt, Field::errorMessage);
    assign(localNotice_, std::nullopt, Field::localNotice);
    assignAlways(recoveredRequest_, std::nullopt, Field::recoveredRequest);
    assign(pendingRequestInput_, std::nullopt, Field::pendingRequestInput);
    assign(liveRequestTurn_, std::nullopt, Field::liveRequestTurn);
}

QCoro::Task<> ConversationStore::startNewChat()
{
    // Only a failed session can be replaced, and `isResetting_` turns away a second call while the
    // first one waits for its answer.
    if (!token_ || !session_ || session_->status != u"failed" || isResetting_)
        co_return;
    // Copies, since `reset` clears both `token_` and `session_` while they are still needed here.
    const QString token = *token_;
    const QString sessionID = session_->id;
    assign(isResetting_, true, Field::isResetting);
    assign(errorMessage_, std::nullopt, Field::errorMessage);

    const GenerationGuard account = accountGuard();
    auto request = client_->resetConversation(token, sessionID);
    auto answer = co_await guardedAwait(account, std::move(request));
    if (!answer.ownerAlive())
        co_return;

    if (!answer.failed()) {
        if (answer) {
            // Has to come before `start`, which opens no stream while the failed session is still
            // set.
            reset();
            // `start` does not await the stream it launches, so this returns while the stream goes
            // on, and `isResetting_` is cleared soon after.
            co_await start(token);
            if (!account.ownerAlive())
                co_return;
        }
        assign(isResetting_, false, Field::isResetting);
        co_return;
    }
    const std::optional<APIError> failure = caughtAPIError(answer.failure());
    // A 409 Conflict shows no error message: the held live session is dropped and the state is
    // read again with `refresh`.
    if (failure && failure->kind() == APIError::Kind::httpError && failure->statusCode() == 409) {
        assign(liveSession_, std::nullopt, Field::liveSession);
        assign(connectionRequested_, true, Field::connectionRequested);
        co_await refresh(true);
        if (!account.ownerAlive())
            co_return;
        assign(isResetting_, false, Field::isResetting);
        co_return;
    }
    // On other failures the messages and the failed session stay as they were, so the same call
    // can be made again.
    assign(errorMessage_, std::optional<QString>(QStringLiteral("Could not start a new chat. Try again.")),
           Field::errorMessage);
    assign(isResetting_, false, Field::isResetting);
}

} // namespace tessary

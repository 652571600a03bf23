// Creation, the event stream with its reconnection, stop, background lease, reset, new chat.
#include "TessaryCore/conversation/store/ConversationStore.h"

#include "TessaryCore/conversation/store/ConversationEventReader.h"
#include "TessaryCore/net/APIError.h"

#include <algorithm>

namespace tessary {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr seconds kConnectCheckDelay{2};
constexpr seconds kLongestReconnectWait{15};
// A connected stream with nothing to say for this long that then ends was closed by its own idle
// time-out (120 s of silence), not broken: it opens again at once, without a reconnecting state.
constexpr seconds kQuietStreamSpell{100};

} // namespace

ConversationStore::ConversationStore(std::shared_ptr<ConversationClient> client, Diagnostics diagnostics, Clock& clock,
                                     QObject* parent)
    : QObject(parent), m_client(std::move(client)), m_diagnostics(std::move(diagnostics)), m_clock(clock)
{
}

ConversationStore::~ConversationStore()
{
    // Suspended work finds the store gone when it resumes; cancelling closes an open stream now.
    for (const auto& task : {m_streamTask, m_connectCheck, m_historyTask, m_snapshotTask}) {
        if (task)
            task->cancel();
    }
}

QCoro::Task<> ConversationStore::start(QString token)
{
    if (!m_token || *m_token != token) {
        reset();
        assign(m_token, std::optional(token), Field::token);
    }
    assign(m_connectionRequested, true, Field::connectionRequested);
    if (m_streamTask || (m_session && m_session->status == u"failed"))
        co_return;
    auto task = StoreTaskHandle::make();
    assign(m_streamTask, task, Field::streamTask);
    runStream(token, streamGuard(), task);
}

QCoro::Task<> ConversationStore::runStream(QString token, GenerationGuard stream, StoreTask task)
{
    auto current = [&] { return stream.isCurrent(); };

    if (!m_loaded) {
        assign(m_isLoadingInitial, true, Field::isLoadingInitial);
        auto request = m_client->conversationSession(token);
        auto looked = co_await guardedAwait(stream, std::move(request));
        if (looked.failed()) {
            assign(m_errorMessage, std::optional<QString>(QStringLiteral("Unable to connect to Quibb. Try again.")),
                   Field::errorMessage);
            assign(m_isLoadingInitial, false, Field::isLoadingInitial);
            assign(m_streamTask, StoreTask{}, Field::streamTask);
        }
        if (!looked || looked.failed() || task->isCancelled())
            co_return;
        assign(m_bootstrapSessionID, std::optional(looked->id), Field::bootstrapSessionID);
    }

    if (!current() || (!m_session && !m_bootstrapSessionID)) {
        if (stream.owns() && m_streamTask)
            assign(m_streamTask, StoreTask{}, Field::streamTask);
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
        if (reopening) {
            // Reconnect after the backoff wait.
            if (!current() || task->isCancelled())
                co_return;
            recoverInitialHistory();
            connectionInterrupted();
            co_await waitOrCancel(delay, task);
            if (!stream.ownerAlive() || task->isCancelled())
                co_return;
            delay = std::min(delay * 2, kLongestReconnectWait);
            if (!current())
                co_return;
        }
        reopening = true;

        assign(m_subscribedSessionID, currentSessionID(), Field::subscribedSessionID);
        const StoreTask check = startConnectCheck(stream);

        ConversationEventReader reader(*m_client, token, task);
        ConversationEventReader::Outcome outcome = ConversationEventReader::Outcome::ended;
        bool ready = false;
        auto lastEvent = m_clock.monotonic();
        for (;;) {
            std::optional<ConversationEvent> event;
            outcome = co_await reader.next(event);
            if (!event)
                break;
            if (task->isCancelled() || !current()) {
                check->cancel();
                co_return;
            }
            lastEvent = m_clock.monotonic();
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
        const bool quiet = ready && m_clock.monotonic() - lastEvent >= kQuietStreamSpell;
        reopening = !quiet;

        switch (outcome) {
        case ConversationEventReader::Outcome::unauthorized:
            if (current() && !task->isCancelled()) {
                assign(m_isConnected, false, Field::isConnected);
                assign(m_isLoadingInitial, false, Field::isLoadingInitial);
                assign(m_errorMessage,
                       std::optional<QString>(QStringLiteral("Sign in again to connect to your assistant.")),
                       Field::errorMessage);
                assign(m_streamTask, StoreTask{}, Field::streamTask);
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
    co_await m_clock.sleep(duration, cancel);
    task->forget(hook);
}

StoreTask ConversationStore::startConnectCheck(const GenerationGuard& stream)
{
    auto task = StoreTaskHandle::make();
    m_connectCheck = task;
    runConnectCheck(stream, task);
    return task;
}

QCoro::Task<> ConversationStore::runConnectCheck(GenerationGuard stream, StoreTask task)
{
    co_await waitOrCancel(kConnectCheckDelay, task);
    if (task->isCancelled() || !stream.isCurrent() || m_isConnected)
        co_return;
    recoverInitialHistory();
}

void ConversationStore::connectionInterrupted()
{
    assign(m_interrupted, true, Field::interrupted);
    assign(m_isConnected, false, Field::isConnected);
    assign(m_isLoadingInitial, false, Field::isLoadingInitial);
}

void ConversationStore::stop()
{
    assign(m_connectionRequested, false, Field::connectionRequested);
    advance(m_historyGeneration, Field::historyGeneration);
    if (m_historyTask)
        m_historyTask->cancel();
    assign(m_historyTask, StoreTask{}, Field::historyTask);
    if (m_snapshotTask)
        m_snapshotTask->cancel();
    assign(m_snapshotTask, StoreTask{}, Field::snapshotTask);
    assign(m_reading, false, Field::reading);
    assign(m_queued, false, Field::queued);
    assign(m_resetNeeded, false, Field::resetNeeded);
    assign(m_isLoadingInitial, false, Field::isLoadingInitial);
    assign(m_isLoadingOlder, false, Field::isLoadingOlder);
    closeStream();
}

void ConversationStore::closeStream()
{
    advance(m_streamGeneration, Field::streamGeneration);
    if (m_streamTask)
        m_streamTask->cancel();
    assign(m_streamTask, StoreTask{}, Field::streamTask);
    assign(m_subscribedSessionID, std::nullopt, Field::subscribedSessionID);
    assign(m_isConnected, false, Field::isConnected);
}

void ConversationStore::stopForBackground()
{
    assign(m_backgroundStopPending, true, Field::backgroundStopPending);
    if (!m_voiceActivityLease)
        stop();
}

void ConversationStore::resumeFromBackground()
{
    assign(m_backgroundStopPending, false, Field::backgroundStopPending);
}

QUuid ConversationStore::retainForVoiceActivity()
{
    const QUuid lease = QUuid::createUuid();
    assign(m_voiceActivityLease, std::optional(lease), Field::voiceActivityLease);
    return lease;
}

void ConversationStore::releaseVoiceActivity(const QUuid& lease)
{
    if (m_voiceActivityLease != lease)
        return;
    assign(m_voiceActivityLease, std::nullopt, Field::voiceActivityLease);
    if (m_backgroundStopPending)
        stop();
}

void ConversationStore::clearActivity()
{
    assign(m_progress, std::nullopt, Field::progress);
    assign(m_requestAccepted, false, Field::requestAccepted);
    assign(m_activities, std::vector<ConversationActivity>{}, Field::activities);
    assign(m_liveActivities, std::vector<ConversationActivity>{}, Field::liveActivities);
    assign(m_activityTurnID, std::nullopt, Field::activityTurnID);
    assignAlways(m_turnResult, std::nullopt, Field::turnResult);
}

void ConversationStore::reset()
{
    assign(m_voiceActivityLease, std::nullopt, Field::voiceActivityLease);
    assign(m_backgroundStopPending, false, Field::backgroundStopPending);
    assign(m_voiceCalls, std::vector<ConversationVoiceTranscript>{}, Field::voiceCalls);
    assign(m_browsers, std::vector<ConversationBrowser>{}, Field::browsers);
    clearItemOrder();
    clearItemIndices();
    assign(m_finishedBrowserTurns, QSet<QString>{}, Field::finishedBrowserTurns);
    stop();
    advance(m_generation, Field::generation);
    assign(m_token, std::nullopt, Field::token);
    setMessagesFrom(0, {});
    assign(m_uploads, std::vector<ConversationFile>{}, Field::uploads);
    assign(m_earlierDownloads, std::vector<ConversationFile>{}, Field::earlierDownloads);
    assign(m_session, std::nullopt, Field::session);
    assign(m_liveSession, std::nullopt, Field::liveSession);
    assign(m_liveIDs, QSet<QString>{}, Field::liveIDs);
    assign(m_liveArtifacts, std::vector<ConversationFile>{}, Field::liveArtifacts);
    assign(m_savedEarlierDownloads, std::vector<ConversationFile>{}, Field::savedEarlierDownloads);
    m_downloadsStale = true;
    clearActivity();
    assign(m_environmentStatus, std::nullopt, Field::environmentStatus);
    assign(m_reconnectTerminals, QHash<QString, QString>{}, Field::reconnectTerminals);
    assign(m_waitingForReply, std::nullopt, Field::waitingForReply);
    assign(m_interrupted, false, Field::interrupted);
    assign(m_oldestID, std::nullopt, Field::oldestID);
    assign(m_drafts, QHash<QUuid, ConversationMessage>{}, Field::drafts);
    assign(m_confirmedDrafts, QSet<QUuid>{}, Field::confirmedDrafts);
    assign(m_loaded, false, Field::loaded);
    assign(m_loadedSessionID, std::nullopt, Field::loadedSessionID);
    assign(m_bootstrapSessionID, std::nullopt, Field::bootstrapSessionID);
    assign(m_reading, false, Field::reading);
    assign(m_queued, false, Field::queued);
    assign(m_resetNeeded, false, Field::resetNeeded);
    assign(m_cancelAcknowledged, false, Field::cancelAcknowledged);
    assign(m_isLoadingInitial, false, Field::isLoadingInitial);
    assign(m_isLoadingOlder, false, Field::isLoadingOlder);
    assign(m_hasMoreBefore, false, Field::hasMoreBefore);
    assign(m_isSending, false, Field::isSending);
    assign(m_isCancelling, false, Field::isCancelling);
    assign(m_errorMessage, std::nullopt, Field::errorMessage);
    assign(m_localNotice, std::nullopt, Field::localNotice);
    assignAlways(m_recoveredRequest, std::nullopt, Field::recoveredRequest);
    assign(m_pendingRequestInput, std::nullopt, Field::pendingRequestInput);
    assign(m_liveRequestTurn, std::nullopt, Field::liveRequestTurn);
}

QCoro::Task<> ConversationStore::startNewChat()
{
    if (!m_token || !m_session || m_session->status != u"failed" || m_isResetting)
        co_return;
    const QString token = *m_token;
    const QString sessionID = m_session->id;
    assign(m_isResetting, true, Field::isResetting);
    assign(m_errorMessage, std::nullopt, Field::errorMessage);

    const GenerationGuard account = accountGuard();
    auto request = m_client->resetConversation(token, sessionID);
    auto answer = co_await guardedAwait(account, std::move(request));
    if (!answer.ownerAlive())
        co_return;

    if (!answer.failed()) {
        if (answer) {
            reset();
            co_await start(token);
            if (!account.ownerAlive())
                co_return;
        }
        assign(m_isResetting, false, Field::isResetting);
        co_return;
    }
    const std::optional<APIError> failure = caughtAPIError(answer.failure());
    if (failure && failure->kind() == APIError::Kind::httpError && failure->statusCode() == 409) {
        assign(m_liveSession, std::nullopt, Field::liveSession);
        assign(m_connectionRequested, true, Field::connectionRequested);
        co_await refresh(true);
        if (!account.ownerAlive())
            co_return;
        assign(m_isResetting, false, Field::isResetting);
        co_return;
    }
    assign(m_errorMessage, std::optional<QString>(QStringLiteral("Could not start a new chat. Try again.")),
           Field::errorMessage);
    assign(m_isResetting, false, Field::isResetting);
}

} // namespace tessary

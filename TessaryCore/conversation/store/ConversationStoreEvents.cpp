// Applying one event of the conversation stream.
#include "TessaryCore/conversation/store/ConversationStore.h"

#include "TessaryCore/conversation/store/ConversationStoreRules.h"

#include "TessaryCore/base/UuidText.h"

#include <QHash>

namespace tessary {

using store::attachmentPartCount;
using store::isFinishedFinalAnswer;

namespace {

const QString kTurnCreated = QStringLiteral("agent.session.turn.created");
const QString kTurnCompleted = QStringLiteral("agent.session.turn.completed");
const QString kTurnCancelled = QStringLiteral("agent.session.turn.cancelled");
const QString kTurnFailed = QStringLiteral("agent.session.turn.failed");

bool isTerminalEventType(const QString& type)
{
    return type == kTurnCompleted || type == kTurnCancelled || type == kTurnFailed;
}

bool isTerminalRequestStatus(const QString& status)
{
    return status == u"completed" || status == u"failed" || status == u"cancelled";
}

bool hasContent(const ConversationMessage& message)
{
    if (!message.localAttachments.empty())
        return true;
    for (const auto& part : message.content) {
        if (part.file || !part.text.isEmpty())
            return true;
    }
    return false;
}

} // namespace

void ConversationStore::receive(const ConversationEvent& event)
{
    const QString& type = event.type;

    if (type == u"connection_error") {
        recoverInitialHistory();
        connectionInterrupted();
        return;
    }
    if (type == u"environment_state" && event.environment) {
        const QString& status = event.environment->status;
        if (!(status == u"ready" && m_environmentStatus == u"connected"))
            assign(m_environmentStatus, std::optional<QString>(status), Field::environmentStatus);
        return;
    }
    if (type == u"request_snapshot") {
        assignAlways(m_recoveredRequest, event.latestRequest, Field::recoveredRequest);
        applyRecoveredRequest();
        return;
    }
    if (type == u"ready") {
        assign(m_environmentStatus, std::nullopt, Field::environmentStatus);
        assignAlways(m_recoveredRequest, std::nullopt, Field::recoveredRequest);
        assign(m_liveRequestTurn, std::nullopt, Field::liveRequestTurn);
        assign(m_progress, std::nullopt, Field::progress);
        assign(m_interrupted, false, Field::interrupted);
        assign(m_isConnected, true, Field::isConnected);
        assign(m_liveActivities, std::vector<ConversationActivity>{}, Field::liveActivities);
        assign(m_activityTurnID, m_pendingRequestInput ? std::optional<QString>(QString()) : std::nullopt,
               Field::activityTurnID);
        assign(m_liveSession, std::nullopt, Field::liveSession);
        scheduleRefresh(true);
        return;
    }

    // Turn created.
    if (type == kTurnCreated && event.turnID) {
        assign(m_requestAccepted, true, Field::requestAccepted);
        assign(m_liveRequestTurn, event.turnID, Field::liveRequestTurn);
        assign(m_reconnectTerminals, QHash<QString, QString>{}, Field::reconnectTerminals);
        assign(m_activityTurnID, event.turnID, Field::activityTurnID);
        assignAlways(m_turnResult, std::nullopt, Field::turnResult);
    }

    // Browser.
    if (event.browser) {
        const ConversationBrowser& browser = *event.browser;
        assign(m_browsers, ConversationBrowser::merge(m_browsers, std::vector{browser}, std::vector<QString>{}),
               Field::browsers);
        insertItem(browser.id, browser.turnID, event.outputIndex);
    }

    // Activity.
    if (event.activity) {
        const ConversationActivity& activity = *event.activity;
        if (m_activityTurnID && *m_activityTurnID == activity.turnID)
            assign(m_progress, ConversationProgress::working, Field::progress);
        assign(m_liveActivities, ConversationTimeline::mergeActivities(m_liveActivities, std::vector{activity}),
               Field::liveActivities);
        assign(m_activities, ConversationTimeline::mergeActivities(m_activities, std::vector{activity}),
               Field::activities);
    }

    // Session.
    if (event.session) {
        const ConversationSession& session = *event.session;
        const bool inProgress = session.status == u"in_progress";
        if (inProgress)
            assign(m_progress, ConversationProgress::working, Field::progress);
        assign(m_liveSession, std::optional(session), Field::liveSession);
        if (m_loaded || session.status == u"failed")
            assign(m_session, std::optional(session), Field::session);
        if (!inProgress) {
            assign(m_waitingForReply, std::nullopt, Field::waitingForReply);
            settleCancellation();
        }
        if (session.status == u"idle" || session.status == u"failed") {
            bool finished = false;
            for (const auto& browser : m_browsers)
                finished = insertFinishedTurn(browser.turnID) || finished;
            if (finished)
                touch(Field::finishedBrowserTurns);
        }
        if (session.status == u"failed") {
            stopFailedSession();
            return;
        }
    }

    // Message.
    if ((type == u"message" || type == u"text_delta") && event.message)
        receiveMessage(event, *event.message);

    // Turn end.
    if (isTerminalEventType(type) && event.turnID) {
        const QString& turn = *event.turnID;
        if (insertFinishedTurn(turn))
            touch(Field::finishedBrowserTurns);
        if (m_reconnectTerminals.value(turn) != type || !m_reconnectTerminals.contains(turn)) {
            m_reconnectTerminals.insert(turn, type);
            touch(Field::reconnectTerminals);
        }
        if (m_activityTurnID && *m_activityTurnID == turn)
            assignAlways(m_turnResult, std::optional(TurnResult{turn, type}), Field::turnResult);
    }

    // Published attachments.
    if (type == u"attachments" && event.attachments)
        receiveAttachments(event, *event.attachments);

    if (type == u"attachments_error")
        assign(m_errorMessage,
               std::optional<QString>(QStringLiteral("Files could not be loaded. Refresh to try again.")),
               Field::errorMessage);

    presentEarlierDownloads();

    if (type == kTurnFailed || type == kTurnCancelled)
        scheduleRefresh(false);
}

void ConversationStore::receiveMessage(const ConversationEvent& event, const ConversationMessage& message)
{
    if (event.type == u"message")
        notifyReplyArrival(message);

    if (message.clientTurnID == m_pendingRequestInput)
        assign(m_pendingRequestInput, std::nullopt, Field::pendingRequestInput);

    insertItem(message.id, message.turnID, event.outputIndex);

    if (message.role == u"user" && (!m_activityTurnID || m_activityTurnID->isEmpty()) && !m_pendingRequestInput) {
        assign(m_activityTurnID, message.turnID, Field::activityTurnID);
        assign(m_liveRequestTurn, message.turnID, Field::liveRequestTurn);
        if (message.turnID) {
            const QString& turn = *message.turnID;
            if (auto entry = m_reconnectTerminals.constFind(turn); entry != m_reconnectTerminals.constEnd())
                assignAlways(m_turnResult, std::optional(TurnResult{turn, entry.value()}), Field::turnResult);
            if (m_reconnectTerminals.remove(turn))
                touch(Field::reconnectTerminals);
        }
        applyRecoveredRequest();
    }

    if (message.turnID == m_activityTurnID && message.role == u"assistant") {
        assign(m_progress, ConversationProgress::working, Field::progress);
        if (isFinishedFinalAnswer(message))
            assign(m_waitingForReply, std::nullopt, Field::waitingForReply);
    }

    if (isFinishedFinalAnswer(message) && message.turnID && insertFinishedTurn(*message.turnID))
        touch(Field::finishedBrowserTurns);

    if (!m_liveIDs.contains(message.id)) {
        m_liveIDs.insert(message.id);
        touch(Field::liveIDs);
    }

    if (message.clientTurnID) {
        const QUuid clientTurnID = *message.clientTurnID;
        if (m_liveIDs.remove(uuidUpper(clientTurnID)))
            touch(Field::liveIDs);
        auto draft = m_drafts.constFind(clientTurnID);
        if (draft != m_drafts.constEnd() && attachmentPartCount(message) < draft->localAttachments.size()) {
            if (!m_confirmedDrafts.contains(clientTurnID)) {
                m_confirmedDrafts.insert(clientTurnID);
                touch(Field::confirmedDrafts);
            }
        } else {
            if (m_drafts.remove(clientTurnID)) {
                touch(Field::drafts);
                presentClientTurn(clientTurnID);
            }
            if (m_confirmedDrafts.remove(clientTurnID))
                touch(Field::confirmedDrafts);
        }
    }

    replace(message);
}

void ConversationStore::receiveAttachments(const ConversationEvent& event, const std::vector<ConversationFile>& files)
{
    assign(m_liveArtifacts, ConversationTimeline::mergeFiles(m_liveArtifacts, files), Field::liveArtifacts);
    m_downloadsStale = true;

    const std::vector<ConversationMessage> eventMessages = event.messages.value_or(std::vector<ConversationMessage>{});
    QHash<QString, ConversationMessage> incoming;
    auto take = [&](const std::vector<ConversationMessage>& list) {
        for (ConversationMessage message : list) {
            message.fromPublication = true;
            incoming.insert(message.id, std::move(message));
        }
    };
    take(event.messageUpdates.value_or(std::vector<ConversationMessage>{}));
    take(eventMessages);

    QSet<QString> eventIDs;
    for (const auto& message : eventMessages)
        eventIDs.insert(message.id);

    for (const auto& message : std::as_const(incoming)) {
        if (m_messages.firstWithID(message.id) >= 0 || eventIDs.contains(message.id))
            notifyReplyArrival(message);
    }

    bool liveChanged = false;
    for (const auto& id : std::as_const(eventIDs)) {
        if (!m_liveIDs.contains(id)) {
            m_liveIDs.insert(id);
            liveChanged = true;
        }
    }
    if (liveChanged)
        touch(Field::liveIDs);

    // Stored messages take the published copy of their id in place; the event's new ones follow in its order.
    std::vector<RowChange> changes;
    for (auto update = incoming.cbegin(); update != incoming.cend(); ++update) {
        std::vector<qsizetype> positions;
        m_messages.forEachWithID(update.key(), [&](qsizetype position) { positions.push_back(position); });
        for (const qsizetype position : positions) {
            const auto rows = m_messages.replace(position, presented(update.value()));
            changes.insert(changes.end(), rows.begin(), rows.end());
        }
    }
    QSet<QString> appended;
    for (const auto& message : eventMessages) {
        if (m_messages.firstWithID(message.id) >= 0 || appended.contains(message.id))
            continue;
        appended.insert(message.id);
        const auto rows = m_messages.append(presented(incoming.value(message.id)));
        changes.insert(changes.end(), rows.begin(), rows.end());
    }
    announceRows(Field::messages, changes);
}

void ConversationStore::applyRecoveredRequest()
{
    if (!m_recoveredRequest || m_pendingRequestInput)
        return;
    const ConversationRequest request = *m_recoveredRequest;
    if (m_liveRequestTurn && *m_liveRequestTurn != request.turnID)
        return;
    assign(m_activityTurnID, std::optional(request.turnID), Field::activityTurnID);
    const bool terminal = isTerminalRequestStatus(request.status);
    auto entry = m_reconnectTerminals.constFind(request.turnID);
    bool finished = false;
    if (entry != m_reconnectTerminals.constEnd()) {
        assignAlways(m_turnResult, std::optional(TurnResult{request.turnID, entry.value()}), Field::turnResult);
        finished = true;
    } else {
        if (!m_turnResult || m_turnResult->id != request.turnID) {
            std::optional<TurnResult> result;
            if (terminal)
                result = TurnResult{request.turnID, QStringLiteral("agent.session.turn.") + request.status};
            assignAlways(m_turnResult, result, Field::turnResult);
        }
        finished = terminal;
    }
    if (finished && insertFinishedTurn(request.turnID))
        touch(Field::finishedBrowserTurns);
    assign(m_reconnectTerminals, QHash<QString, QString>{}, Field::reconnectTerminals);
}

void ConversationStore::settleCancellation()
{
    if (!m_cancelAcknowledged || !m_session || m_session->status == u"in_progress")
        return;
    assign(m_isCancelling, false, Field::isCancelling);
    assign(m_cancelAcknowledged, false, Field::cancelAcknowledged);
    assign(m_localNotice, std::optional<QString>(QStringLiteral("Quibb is no longer working.")), Field::localNotice);
}

void ConversationStore::stopFailedSession()
{
    assign(m_connectionRequested, false, Field::connectionRequested);
    closeStream();
    assign(m_isLoadingInitial, false, Field::isLoadingInitial);
    if (!m_loaded)
        recoverInitialHistory();
    assign(m_interrupted, false, Field::interrupted);
    assign(m_waitingForReply, std::nullopt, Field::waitingForReply);
    assign(m_localNotice, std::nullopt, Field::localNotice);
    assign(m_errorMessage, std::optional<QString>(QStringLiteral("This chat couldn\u2019t reconnect.")),
           Field::errorMessage);
}

void ConversationStore::notifyReplyArrival(const ConversationMessage& message)
{
    if (!m_loaded)
        return;
    if (message.role != u"assistant" || message.status != u"completed")
        return;
    if (!hasContent(message))
        return;
    bool announced = false;
    m_messages.forEachWithID(message.id, [&](qsizetype position) {
        const ConversationMessage& stored = m_messages.at(position);
        announced = announced || (stored.status == u"completed" && hasContent(stored));
    });
    if (announced)
        return;
    if (onReplyArrival)
        onReplyArrival();
}

} // namespace tessary

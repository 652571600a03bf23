// Applying one event of the conversation stream.
#include "TessaryCore/conversation/store/ConversationStore.h"

#include "TessaryCore/conversation/store/ConversationStoreRules.h"

#include "TessaryCore/base/UuidText.h"

#include <QHash>

namespace tessary {

using store::attachmentPartCount;
using store::isFinishedFinalAnswer;

namespace {

// Applies one stream event at a time to the chat's state. Connection-level events are handled
// first and end the call early, while other events fall through, so one event can carry a browser,
// an activity, a session and a message and have them applied in that order. Turn endings that
// arrive before the current turn is known wait in reconnectTerminals_, until a user message or a
// recovered request names that turn. The reply callback is decided by comparing an incoming
// message with its stored copy, so it has to run before the message list is edited.
const QString kTurnCreated = QStringLiteral("agent.session.turn.created");
const QString kTurnCompleted = QStringLiteral("agent.session.turn.completed");
const QString kTurnCancelled = QStringLiteral("agent.session.turn.cancelled");
const QString kTurnFailed = QStringLiteral("agent.session.turn.failed");

bool isTerminalEventType(const QString& type)
{
    return type == kTurnCompleted || type == kTurnCancelled || type == kTurnFailed;
}

// Request statuses are bare words, unlike the full event types above. applyRecoveredRequest joins
// such a word to the event prefix to get a turn result.
bool isTerminalRequestStatus(const QString& status)
{
    return status == u"completed" || status == u"failed" || status == u"cancelled";
}

// An empty text part does not count, so a reply made only of empty parts is treated as having
// nothing to show yet.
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

// The order of the blocks matters: a created turn becomes the activity turn before an activity or
// message in the same event is matched against it, and the session is applied before the message
// because a failed session ends the call.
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
        // A "ready" status does not replace "connected"; any other status does, and "ready" is
        // still stored when the current status is something else or absent.
        if (!(status == u"ready" && environmentStatus_ == u"connected"))
            assign(environmentStatus_, std::optional<QString>(status), Field::environmentStatus);
        return;
    }
    if (type == u"request_snapshot") {
        assignAlways(recoveredRequest_, event.latestRequest, Field::recoveredRequest);
        applyRecoveredRequest();
        return;
    }
    if (type == u"ready") {
        // A new connection starts without a recovered request or live turn from before. With
        // liveRequestTurn_ empty, a later request snapshot is accepted whatever turn it names.
        assign(environmentStatus_, std::nullopt, Field::environmentStatus);
        assignAlways(recoveredRequest_, std::nullopt, Field::recoveredRequest);
        assign(liveRequestTurn_, std::nullopt, Field::liveRequestTurn);
        assign(progress_, std::nullopt, Field::progress);
        assign(interrupted_, false, Field::interrupted);
        assign(isConnected_, true, Field::isConnected);
        assign(liveActivities_, std::vector<ConversationActivity>{}, Field::liveActivities);
        // An empty string, as opposed to no value, marks that an input is pending whose turn has
        // no id yet. receiveMessage treats both as unknown and fills in the turn from the user
        // message.
        assign(activityTurnID_, pendingRequestInput_ ? std::optional<QString>(QString()) : std::nullopt,
               Field::activityTurnID);
        assign(liveSession_, std::nullopt, Field::liveSession);
        scheduleRefresh(true);
        return;
    }

    // Turn created.
    if (type == kTurnCreated && event.turnID) {
        // A newly created turn becomes the current one, so endings held for earlier turns and the
        // previous result are dropped. The ending of this turn will then match activityTurnID_
        // directly.
        assign(requestAccepted_, true, Field::requestAccepted);
        assign(liveRequestTurn_, event.turnID, Field::liveRequestTurn);
        assign(reconnectTerminals_, QHash<QString, QString>{}, Field::reconnectTerminals);
        assign(activityTurnID_, event.turnID, Field::activityTurnID);
        assignAlways(turnResult_, std::nullopt, Field::turnResult);
    }

    // Browser.
    if (event.browser) {
        const ConversationBrowser& browser = *event.browser;
        assign(browsers_, ConversationBrowser::merge(browsers_, std::vector{browser}, std::vector<QString>{}),
               Field::browsers);
        insertItem(browser.id, browser.turnID, event.outputIndex);
    }

    // Activity.
    if (event.activity) {
        const ConversationActivity& activity = *event.activity;
        // An activity of another turn is still merged into the lists below, but does not show the
        // current turn as working.
        if (activityTurnID_ && *activityTurnID_ == activity.turnID)
            assign(progress_, ConversationProgress::working, Field::progress);
        assign(liveActivities_, ConversationTimeline::mergeActivities(liveActivities_, std::vector{activity}),
               Field::liveActivities);
        assign(activities_, ConversationTimeline::mergeActivities(activities_, std::vector{activity}),
               Field::activities);
    }

    // Session.
    if (event.session) {
        const ConversationSession& session = *event.session;
        const bool inProgress = session.status == u"in_progress";
        if (inProgress)
            assign(progress_, ConversationProgress::working, Field::progress);
        assign(liveSession_, std::optional(session), Field::liveSession);
        // Until history has loaded, only a failed session reaches session_; other statuses are
        // kept in liveSession_ alone.
        if (loaded_ || session.status == u"failed")
            assign(session_, std::optional(session), Field::session);
        if (!inProgress) {
            assign(waitingForReply_, std::nullopt, Field::waitingForReply);
            // Needs session_ to be assigned first, since settleCancellation reads the stored
            // status and not the event.
            settleCancellation();
        }
        if (session.status == u"idle" || session.status == u"failed") {
            bool finished = false;
            // insertFinishedTurn stands on the left of the || so that it runs for every browser.
            // With the operands swapped, the first new turn would short-circuit the rest and leave
            // them unfinished.
            for (const auto& browser : browsers_)
                finished = insertFinishedTurn(browser.turnID) || finished;
            if (finished)
                touch(Field::finishedBrowserTurns);
        }
        // The stream is closed here, so the rest of the event, including any message it carries,
        // is not applied.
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
        // The ending is kept even when its turn is not the current one, because the turn may be
        // identified only later. A repeat of the same ending is not announced again.
        if (reconnectTerminals_.value(turn) != type || !reconnectTerminals_.contains(turn)) {
            reconnectTerminals_.insert(turn, type);
            touch(Field::reconnectTerminals);
        }
        if (activityTurnID_ && *activityTurnID_ == turn)
            assignAlways(turnResult_, std::optional(TurnResult{turn, type}), Field::turnResult);
    }

    // Published attachments.
    if (type == u"attachments" && event.attachments)
        receiveAttachments(event, *event.attachments);

    if (type == u"attachments_error")
        assign(errorMessage_,
               std::optional<QString>(QStringLiteral("Files could not be loaded. Refresh to try again.")),
               Field::errorMessage);

    // Runs after messages and attachments are in place, because files shown elsewhere are left out
    // of the earlier downloads.
    presentEarlierDownloads();

    // A failed or cancelled turn is followed by a history read without a reset; a completed turn
    // does not ask for one.
    if (type == kTurnFailed || type == kTurnCancelled)
        scheduleRefresh(false);
}

// Works in a fixed order: reply callback, pending input, current turn, draft, and the stored
// message last. The early steps depend on the state from before this message was stored.
void ConversationStore::receiveMessage(const ConversationEvent& event, const ConversationMessage& message)
{
    // Text deltas never trigger the reply callback; only a whole message can.
    if (event.type == u"message")
        notifyReplyArrival(message);

    // Must come before the user message check below, which refuses to name the turn while an input
    // is pending. The echo of that input clears the wait and can then supply the turn id itself.
    if (message.clientTurnID == pendingRequestInput_)
        assign(pendingRequestInput_, std::nullopt, Field::pendingRequestInput);

    insertItem(message.id, message.turnID, event.outputIndex);

    if (message.role == u"user" && (!activityTurnID_ || activityTurnID_->isEmpty()) && !pendingRequestInput_) {
        assign(activityTurnID_, message.turnID, Field::activityTurnID);
        assign(liveRequestTurn_, message.turnID, Field::liveRequestTurn);
        if (message.turnID) {
            const QString& turn = *message.turnID;
            // Picks up an ending that came before the turn was known. If "completed" for turn T
            // arrived while activityTurnID_ was empty, the user message of T now turns that entry
            // into the turn result and removes it.
            if (auto entry = reconnectTerminals_.constFind(turn); entry != reconnectTerminals_.constEnd())
                assignAlways(turnResult_, std::optional(TurnResult{turn, entry.value()}), Field::turnResult);
            if (reconnectTerminals_.remove(turn))
                touch(Field::reconnectTerminals);
        }
        // A recovered request may have been held back by the pending input, so it is tried again
        // now that the turn is known.
        applyRecoveredRequest();
    }

    if (message.turnID == activityTurnID_ && message.role == u"assistant") {
        assign(progress_, ConversationProgress::working, Field::progress);
        if (isFinishedFinalAnswer(message))
            assign(waitingForReply_, std::nullopt, Field::waitingForReply);
    }

    if (isFinishedFinalAnswer(message) && message.turnID && insertFinishedTurn(*message.turnID))
        touch(Field::finishedBrowserTurns);

    if (!liveIDs_.contains(message.id)) {
        liveIDs_.insert(message.id);
        touch(Field::liveIDs);
    }

    if (message.clientTurnID) {
        const QUuid clientTurnID = *message.clientTurnID;
        if (liveIDs_.remove(uuidUpper(clientTurnID)))
            touch(Field::liveIDs);
        auto draft = drafts_.constFind(clientTurnID);
        // The draft stays while the message has fewer attachment parts than the draft has local
        // pictures, so those pictures remain visible. With 3 local pictures, a message with 1 part
        // only confirms the draft, and one with 3 parts removes it. A draft without pictures goes
        // at once, since 0 is not less than 0.
        if (draft != drafts_.constEnd() && attachmentPartCount(message) < draft->localAttachments.size()) {
            if (!confirmedDrafts_.contains(clientTurnID)) {
                confirmedDrafts_.insert(clientTurnID);
                touch(Field::confirmedDrafts);
            }
        } else {
            if (drafts_.remove(clientTurnID)) {
                touch(Field::drafts);
                // Called after the removal, because messages of this client turn show the draft's
                // pictures for as long as the draft exists.
                presentClientTurn(clientTurnID);
            }
            if (confirmedDrafts_.remove(clientTurnID))
                touch(Field::confirmedDrafts);
        }
    }

    replace(message);
}

// Merges published files and the messages that came with them. An update whose id is neither
// stored nor among the event's own messages changes nothing in the list.
void ConversationStore::receiveAttachments(const ConversationEvent& event, const std::vector<ConversationFile>& files)
{
    assign(liveArtifacts_, ConversationTimeline::mergeFiles(liveArtifacts_, files), Field::liveArtifacts);
    downloadsStale_ = true;

    const std::vector<ConversationMessage> eventMessages = event.messages.value_or(std::vector<ConversationMessage>{});
    QHash<QString, ConversationMessage> incoming;
    auto take = [&](const std::vector<ConversationMessage>& list) {
        for (ConversationMessage message : list) {
            message.fromPublication = true;
            incoming.insert(message.id, std::move(message));
        }
    };
    // Updates go in first, so when an id appears in both lists the copy from the event's messages
    // overwrites the update.
    take(event.messageUpdates.value_or(std::vector<ConversationMessage>{}));
    take(eventMessages);

    QSet<QString> eventIDs;
    for (const auto& message : eventMessages)
        eventIDs.insert(message.id);

    // Runs before the list is edited, while the stored copies still show whether a reply was
    // already complete. Ids that will not end up in the list are skipped.
    for (const auto& message : std::as_const(incoming)) {
        if (messages_.firstWithID(message.id) >= 0 || eventIDs.contains(message.id))
            notifyReplyArrival(message);
    }

    bool liveChanged = false;
    for (const auto& id : std::as_const(eventIDs)) {
        if (!liveIDs_.contains(id)) {
            liveIDs_.insert(id);
            liveChanged = true;
        }
    }
    if (liveChanged)
        touch(Field::liveIDs);

    // Stored messages take the published copy of their id in place; the event's new ones follow in its order.
    std::vector<RowChange> changes;
    for (auto update = incoming.cbegin(); update != incoming.cend(); ++update) {
        // Positions are collected first so that the list is not edited while it is being searched.
        std::vector<qsizetype> positions;
        messages_.forEachWithID(update.key(), [&](qsizetype position) { positions.push_back(position); });
        for (const qsizetype position : positions) {
            const auto rows = messages_.replace(position, presented(update.value()));
            changes.insert(changes.end(), rows.begin(), rows.end());
        }
    }
    QSet<QString> appended;
    // Walks the event's list rather than the hash, whose order is arbitrary, but takes the copy
    // from the hash because that one is marked as published. An id repeated in the event is
    // appended once.
    for (const auto& message : eventMessages) {
        if (messages_.firstWithID(message.id) >= 0 || appended.contains(message.id))
            continue;
        appended.insert(message.id);
        const auto rows = messages_.append(presented(incoming.value(message.id)));
        changes.insert(changes.end(), rows.begin(), rows.end());
    }
    announceRows(Field::messages, changes);
}

// Settles which turn is current after a reconnect. While an input is pending the request stays
// stored, and receiveMessage calls this again once the turn is named.
void ConversationStore::applyRecoveredRequest()
{
    if (!recoveredRequest_ || pendingRequestInput_)
        return;
    const ConversationRequest request = *recoveredRequest_;
    // A turn already seen live wins over a request that names a different one.
    if (liveRequestTurn_ && *liveRequestTurn_ != request.turnID)
        return;
    assign(activityTurnID_, std::optional(request.turnID), Field::activityTurnID);
    const bool terminal = isTerminalRequestStatus(request.status);
    auto entry = reconnectTerminals_.constFind(request.turnID);
    bool finished = false;
    // An ending received on the stream takes precedence over the status in the request.
    if (entry != reconnectTerminals_.constEnd()) {
        assignAlways(turnResult_, std::optional(TurnResult{request.turnID, entry.value()}), Field::turnResult);
        finished = true;
    } else {
        // A result already held for this turn is kept. Otherwise a status of "failed" becomes
        // "agent.session.turn.failed", and a request still running clears the result of the
        // previous turn.
        if (!turnResult_ || turnResult_->id != request.turnID) {
            std::optional<TurnResult> result;
            if (terminal)
                result = TurnResult{request.turnID, QStringLiteral("agent.session.turn.") + request.status};
            assignAlways(turnResult_, result, Field::turnResult);
        }
        finished = terminal;
    }
    if (finished && insertFinishedTurn(request.turnID))
        touch(Field::finishedBrowserTurns);
    assign(reconnectTerminals_, QHash<QString, QString>{}, Field::reconnectTerminals);
}

// A cancellation is finished only when it was acknowledged and the stored session is known and no
// longer in progress. Until then the chat keeps showing it as cancelling.
void ConversationStore::settleCancellation()
{
    if (!cancelAcknowledged_ || !session_ || session_->status == u"in_progress")
        return;
    assign(isCancelling_, false, Field::isCancelling);
    assign(cancelAcknowledged_, false, Field::cancelAcknowledged);
    assign(localNotice_, std::optional<QString>(QStringLiteral("Quibb is no longer working.")), Field::localNotice);
}

void ConversationStore::stopFailedSession()
{
    assign(connectionRequested_, false, Field::connectionRequested);
    closeStream();
    assign(isLoadingInitial_, false, Field::isLoadingInitial);
    // History can still be missing when the session fails, so it is requested separately from the
    // closed stream.
    if (!loaded_)
        recoverInitialHistory();
    assign(interrupted_, false, Field::interrupted);
    assign(waitingForReply_, std::nullopt, Field::waitingForReply);
    assign(localNotice_, std::nullopt, Field::localNotice);
    assign(errorMessage_, std::optional<QString>(QStringLiteral("This chat couldn\u2019t reconnect.")),
           Field::errorMessage);
}

// Calls onReplyArrival when a completed assistant reply first has content. Callers must run it
// before storing the message; otherwise the lookup would find the new copy and stay silent.
void ConversationStore::notifyReplyArrival(const ConversationMessage& message)
{
    if (!loaded_)
        return;
    if (message.role != u"assistant" || message.status != u"completed")
        return;
    if (!hasContent(message))
        return;
    // A stored copy counts as announced only if it is completed and has content. A reply going
    // from in progress to completed is announced, a repeat is not, and a completed but empty reply
    // is announced once a later copy brings text or a file.
    bool announced = false;
    messages_.forEachWithID(message.id, [&](qsizetype position) {
        const ConversationMessage& stored = messages_.at(position);
        announced = announced || (stored.status == u"completed" && hasContent(stored));
    });
    if (announced)
        return;
    // The callback is optional, and calling an empty std::function would throw.
    if (onReplyArrival)
        onReplyArrival();
}

} // namespace tessary

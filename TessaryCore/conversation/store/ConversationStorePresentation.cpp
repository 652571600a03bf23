// What the chat screen, its header and the companion read; computed on every read.
#include "TessaryCore/conversation/store/ConversationStore.h"

#include "TessaryCore/conversation/store/ConversationStoreRules.h"

#include <algorithm>

namespace tessary {

using store::attachmentPartCount;
using store::isFinishedFinalAnswer;

namespace {

bool isStartingEnvironmentStatus(const QString& status)
{
    // An unknown or empty status is not starting; activityState() passes an empty string when
    // there is none.
    return status == u"suspended" || status == u"pending" || status == u"ready" || status == u"disconnected";
}

} // namespace

bool ConversationStore::hasLoadedInitialHistory() const
{
    return loaded_;
}

bool ConversationStore::hasPresentedHistory() const
{
    // A snapshot can fill the timeline without setting loaded_, so messages alone are enough here.
    return loaded_ || !messages_.empty();
}

bool ConversationStore::canEdit() const
{
    return loaded_ && isConnected_;
}

bool ConversationStore::canSend() const
{
    return loaded_ && isConnected_ && !isSending_ && !isCancelling_;
}

bool ConversationStore::isCheckingDelivery() const
{
    // While connected with no page being read, nothing is being checked, even if a message's
    // delivery is still uncertain.
    if (isConnected_ && !reading_)
        return false;
    return messages_.hasUncertainDelivery();
}

std::optional<QString> ConversationStore::voiceSessionID() const
{
    return currentSessionID();
}

std::optional<QString> ConversationStore::currentSessionID() const
{
    // The bootstrap ID serves only until a session is known.
    return session_ ? std::optional<QString>(session_->id) : bootstrapSessionID_;
}

bool ConversationStore::canStartVoice(const std::optional<QString>& token) const
{
    // The caller's token must be the store's own. A session that isn't loaded yet is no obstacle
    // as long as an ID is known; a failed one is.
    return token && token_ && *token_ == *token && voiceSessionID() && (!session_ || session_->status != u"failed")
           && !isResetting_;
}

bool ConversationStore::finalReply() const
{
    if (!activityTurnID_ || activityTurnID_->isEmpty())
        return false;
    // Only the last message of the turn counts: a final answer followed by another message of that
    // turn is not the final reply.
    const qsizetype last = messages_.lastInTurn(*activityTurnID_);
    return last >= 0 && isFinishedFinalAnswer(messages_.at(last));
}

bool ConversationStore::turnEnded() const
{
    // The IDs are compared so that the result of an earlier turn doesn't end the current one.
    return activityTurnID_ && turnResult_ && turnResult_->id == *activityTurnID_;
}

bool ConversationStore::isWorking() const
{
    // The session may still read as in progress after the reply or the turn's result is in; either
    // of them ends the work here.
    return session_ && session_->status == u"in_progress" && !finalReply() && !turnEnded();
}

bool ConversationStore::showsTyping() const
{
    if (!isWorking() && !waitingForReply_)
        return false;
    // A finished answer at the very end hides the typing sign, even while a reply is awaited.
    if (!messages_.empty() && isFinishedFinalAnswer(messages_.at(messages_.size() - 1)))
        return false;
    // A streaming reply of the current turn already shows its text.
    return !messages_.hasStreamingReply(activityTurnID_) && !turnEnded();
}

std::optional<QString> ConversationStore::notice() const
{
    if (localNotice_)
        return localNotice_;
    // A result is reported only for the current turn, and a local notice goes before it.
    if (turnResult_ && turnResult_->id == activityTurnID_) {
        if (turnResult_->type == u"agent.session.turn.failed")
            return QStringLiteral("Quibb could not finish this request.");
        if (turnResult_->type == u"agent.session.turn.cancelled")
            return QStringLiteral("This request was stopped.");
    }
    return std::nullopt;
}

QuibbActivityState ConversationStore::activityState() const
{
    const bool ended = turnEnded();
    const bool reply = finalReply();
    const bool working = isWorking();

    QuibbActivityState::Inputs inputs;
    inputs.connected = isConnected_;
    inputs.interrupted = interrupted_;
    inputs.busy = !reply && !ended && (working || waitingForReply_);
    inputs.cancelling = isCancelling_;
    // Relies on ended, which implies that turnResult_ has a value.
    inputs.failed = ended && turnResult_->type == u"agent.session.turn.failed";
    inputs.turnID = activityTurnID_;
    inputs.sessionID = session_ ? std::optional<QString>(session_->id) : std::nullopt;
    inputs.actions = activities_;
    inputs.finalReply = reply;
    inputs.sessionFailed = session_ && session_->status == u"failed";
    if (waitingForReply_) {
        // Known progress goes first. Without it, a working session with a turn counts as working,
        // and anything else as still sending.
        if (progress_)
            inputs.progress = progress_;
        else if (working && activityTurnID_ && !activityTurnID_->isEmpty())
            inputs.progress = ConversationProgress::working;
        else
            inputs.progress = ConversationProgress::sending;
    }
    // An unset progress_ also differs from sending, so a working session without progress can
    // count as starting.
    inputs.starting = (requestAccepted_ || (working && progress_ != ConversationProgress::sending))
                      && isStartingEnvironmentStatus(environmentStatus_.value_or(QString()));
    return QuibbActivityState::resolve(inputs);
}

} // namespace tessary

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
    return status == u"suspended" || status == u"pending" || status == u"ready" || status == u"disconnected";
}

} // namespace

bool ConversationStore::hasLoadedInitialHistory() const
{
    return m_loaded;
}

bool ConversationStore::hasPresentedHistory() const
{
    return m_loaded || !m_messages.empty();
}

bool ConversationStore::canEdit() const
{
    return m_loaded && m_isConnected;
}

bool ConversationStore::canSend() const
{
    return m_loaded && m_isConnected && !m_isSending && !m_isCancelling;
}

bool ConversationStore::isCheckingDelivery() const
{
    if (m_isConnected && !m_reading)
        return false;
    return m_messages.hasUncertainDelivery();
}

std::optional<QString> ConversationStore::voiceSessionID() const
{
    return currentSessionID();
}

std::optional<QString> ConversationStore::currentSessionID() const
{
    return m_session ? std::optional<QString>(m_session->id) : m_bootstrapSessionID;
}

bool ConversationStore::canStartVoice(const std::optional<QString>& token) const
{
    return token && m_token && *m_token == *token && voiceSessionID() && (!m_session || m_session->status != u"failed")
           && !m_isResetting;
}

bool ConversationStore::finalReply() const
{
    if (!m_activityTurnID || m_activityTurnID->isEmpty())
        return false;
    const qsizetype last = m_messages.lastInTurn(*m_activityTurnID);
    return last >= 0 && isFinishedFinalAnswer(m_messages.at(last));
}

bool ConversationStore::turnEnded() const
{
    return m_activityTurnID && m_turnResult && m_turnResult->id == *m_activityTurnID;
}

bool ConversationStore::isWorking() const
{
    return m_session && m_session->status == u"in_progress" && !finalReply() && !turnEnded();
}

bool ConversationStore::showsTyping() const
{
    if (!isWorking() && !m_waitingForReply)
        return false;
    if (!m_messages.empty() && isFinishedFinalAnswer(m_messages.at(m_messages.size() - 1)))
        return false;
    // A streaming reply of the current turn already shows its text.
    return !m_messages.hasStreamingReply(m_activityTurnID) && !turnEnded();
}

std::optional<QString> ConversationStore::notice() const
{
    if (m_localNotice)
        return m_localNotice;
    if (m_turnResult && m_turnResult->id == m_activityTurnID) {
        if (m_turnResult->type == u"agent.session.turn.failed")
            return QStringLiteral("Quibb could not finish this request.");
        if (m_turnResult->type == u"agent.session.turn.cancelled")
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
    inputs.connected = m_isConnected;
    inputs.interrupted = m_interrupted;
    inputs.busy = !reply && !ended && (working || m_waitingForReply);
    inputs.cancelling = m_isCancelling;
    inputs.failed = ended && m_turnResult->type == u"agent.session.turn.failed";
    inputs.turnID = m_activityTurnID;
    inputs.sessionID = m_session ? std::optional<QString>(m_session->id) : std::nullopt;
    inputs.actions = m_activities;
    inputs.finalReply = reply;
    inputs.sessionFailed = m_session && m_session->status == u"failed";
    if (m_waitingForReply) {
        if (m_progress)
            inputs.progress = m_progress;
        else if (working && m_activityTurnID && !m_activityTurnID->isEmpty())
            inputs.progress = ConversationProgress::working;
        else
            inputs.progress = ConversationProgress::sending;
    }
    inputs.starting = (m_requestAccepted || (working && m_progress != ConversationProgress::sending))
                      && isStartingEnvironmentStatus(m_environmentStatus.value_or(QString()));
    return QuibbActivityState::resolve(inputs);
}

} // namespace tessary

// Optimistic sending, retry and cancel.
#include "TessaryCore/conversation/store/ConversationStore.h"

#include "TessaryCore/base/UuidText.h"

#include <algorithm>

namespace tessary {

namespace {

constexpr qsizetype kMaxTextUnits = 4000;

QString joinedText(const ConversationMessage& draft)
{
    QStringList parts;
    for (const auto& part : draft.content)
        parts.push_back(part.text);
    return parts.join(u'\n');
}

} // namespace

ConversationMessage ConversationStore::makeDraft(const QUuid& clientTurnID, const QString& text,
                                                 const std::vector<ConversationPreparedImage>& attachments,
                                                 const std::optional<QuibbHandoff>& context,
                                                 ConversationDeliveryState delivery) const
{
    ConversationMessage draft;
    draft.id = uuidUpper(clientTurnID);
    draft.clientTurnID = clientTurnID;
    draft.turnID = QString();
    draft.role = QStringLiteral("user");
    draft.content = {ConversationContent{QStringLiteral("input_text"), text, std::nullopt}};
    draft.delivery = delivery;
    draft.localAttachments = attachments;
    draft.localContext = context;
    return draft;
}

QCoro::Task<bool> ConversationStore::send(QString text, std::vector<ConversationPreparedImage> attachments,
                                          QUuid clientTurnID, std::optional<QuibbHandoff> context)
{
    if (!canSend() || text.size() > kMaxTextUnits)
        co_return false;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && attachments.empty())
        co_return false;

    if (!m_drafts.contains(clientTurnID)) {
        bool canonicalShown = false;
        m_messages.forEachWithClientTurn(clientTurnID, [&](qsizetype position) {
            canonicalShown = canonicalShown || m_messages.at(position).delivery == ConversationDeliveryState::canonical;
        });
        if (canonicalShown)
            co_return true;
        ConversationMessage draft =
            makeDraft(clientTurnID, trimmed, attachments, context, ConversationDeliveryState::sending);
        m_drafts.insert(clientTurnID, draft);
        touch(Field::drafts);
        presentClientTurn(clientTurnID);
        appendMessage(std::move(draft));
    }
    co_return co_await submit(clientTurnID);
}

void ConversationStore::restorePending(const QString& text, const std::vector<ConversationPreparedImage>& attachments,
                                       const QUuid& clientTurnID, const std::optional<QuibbHandoff>& context)
{
    if (m_drafts.contains(clientTurnID))
        return;
    if (m_messages.firstWithClientTurn(clientTurnID) >= 0)
        return;
    ConversationMessage draft =
        makeDraft(clientTurnID, text, attachments, context, ConversationDeliveryState::uncertain);
    m_drafts.insert(clientTurnID, draft);
    touch(Field::drafts);
    appendMessage(std::move(draft));
}

QCoro::Task<bool> ConversationStore::retry(QUuid clientTurnID)
{
    if (!canSend() || !m_drafts.contains(clientTurnID))
        co_return false;
    co_return co_await submit(clientTurnID);
}

QCoro::Task<bool> ConversationStore::submit(QUuid clientTurnID)
{
    if (!m_token || !m_drafts.contains(clientTurnID))
        co_return false;

    ConversationMessage copy = m_drafts.value(clientTurnID);
    const GenerationGuard account = accountGuard();
    const QString token = *m_token;

    assignAlways(m_recoveredRequest, std::nullopt, Field::recoveredRequest);
    assign(m_pendingRequestInput, std::optional(clientTurnID), Field::pendingRequestInput);
    assign(m_liveRequestTurn, std::nullopt, Field::liveRequestTurn);
    assign(m_reconnectTerminals, QHash<QString, QString>{}, Field::reconnectTerminals);
    assignAlways(m_turnResult, std::nullopt, Field::turnResult);
    assign(m_activityTurnID, std::optional<QString>(QString()), Field::activityTurnID);
    assign(m_isSending, true, Field::isSending);
    assign(m_waitingForReply, std::optional(clientTurnID), Field::waitingForReply);
    assign(m_localNotice, std::nullopt, Field::localNotice);
    assign(m_progress, ConversationProgress::sending, Field::progress);
    assign(m_requestAccepted, false, Field::requestAccepted);

    copy.delivery = ConversationDeliveryState::sending;
    m_drafts.insert(clientTurnID, copy);
    touch(Field::drafts);
    const QString idText = uuidUpper(clientTurnID);
    if (!m_liveIDs.contains(idText)) {
        m_liveIDs.insert(idText);
        touch(Field::liveIDs);
    }

    // The timeline copy follows the draft unless the server's own copy has replaced it.
    auto showInTimeline = [this, clientTurnID](const ConversationMessage& draft) {
        const qsizetype shown = m_messages.firstWithClientTurn(clientTurnID);
        if (shown >= 0 && m_messages.at(shown).delivery != ConversationDeliveryState::canonical)
            putMessage(shown, draft);
    };
    showInTimeline(copy);

    auto request = m_client->submitTurn(token, clientTurnID, joinedText(copy), copy.localAttachments,
                                        copy.localContext.toOptional());
    auto receipt = co_await guardedAwait(account, std::move(request));
    // A send that stopped short while this account is still signed in may have reached the server.
    if (!receipt.owns())
        co_return false;
    const bool accepted = receipt && !receipt.failed();

    if (accepted) {
        assign(m_requestAccepted, true, Field::requestAccepted);
        assign(m_isSending, false, Field::isSending);
        const qsizetype shown = m_messages.firstWithClientTurn(clientTurnID);
        if (shown >= 0 && m_messages.at(shown).delivery == ConversationDeliveryState::sending) {
            ConversationMessage copyShown = m_messages.at(shown);
            copyShown.delivery = ConversationDeliveryState::accepted;
            putMessage(shown, std::move(copyShown));
        }
        if (!m_session)
            co_await refresh(true);
        else if (!copy.localAttachments.empty())
            co_await refresh(false);
        co_return true;
    }

    assign(m_isSending, false, Field::isSending);
    assign(m_waitingForReply, std::nullopt, Field::waitingForReply);
    if (!m_confirmedDrafts.contains(clientTurnID) && m_drafts.contains(clientTurnID)) {
        copy.delivery = ConversationDeliveryState::uncertain;
        m_drafts.insert(clientTurnID, copy);
        touch(Field::drafts);
        showInTimeline(copy);
        assign(m_errorMessage,
               std::optional<QString>(QStringLiteral("Delivery is unconfirmed. Refresh or retry the same message.")),
               Field::errorMessage);
    }
    co_await refresh(false);
    co_return false;
}

QCoro::Task<> ConversationStore::cancel()
{
    if (!m_token || m_isCancelling)
        co_return;
    const GenerationGuard account = accountGuard();
    const QString token = *m_token;
    assign(m_isCancelling, true, Field::isCancelling);
    assign(m_localNotice, std::optional<QString>(QStringLiteral("Stopping\u2026")), Field::localNotice);

    auto request = m_client->cancelTurn(token, QUuid::createUuid());
    auto receipt = co_await guardedAwait(account, std::move(request));
    // An unconfirmed stop says so even when the request itself was cut short.
    if (!receipt.owns())
        co_return;
    const bool confirmed = receipt && !receipt.failed();

    if (confirmed) {
        assign(m_cancelAcknowledged, true, Field::cancelAcknowledged);
        if (m_liveSession && m_liveSession->status != u"in_progress")
            settleCancellation();
        co_return;
    }
    assign(m_cancelAcknowledged, false, Field::cancelAcknowledged);
    assign(m_isCancelling, false, Field::isCancelling);
    assign(m_localNotice, std::nullopt, Field::localNotice);
    assign(m_errorMessage, std::optional<QString>(QStringLiteral("Stop could not be confirmed. Try again.")),
           Field::errorMessage);
}

} // namespace tessary

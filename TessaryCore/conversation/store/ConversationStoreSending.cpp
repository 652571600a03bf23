// Optimistic sending, retry and cancel.
#include "TessaryCore/conversation/store/ConversationStore.h"

#include "TessaryCore/base/UuidText.h"

#include <algorithm>

namespace tessary {

namespace {

// The limit counts QString units, which are UTF-16 code units, so a character outside the basic
// plane uses two: 2,000 such emoji already fill it.
constexpr qsizetype kMaxTextUnits = 4000;

// A draft from makeDraft has a single text part, so the result is that text unchanged; the line
// breaks matter only for a draft with several parts.
QString joinedText(const ConversationMessage& draft)
{
    QStringList parts;
    for (const auto& part : draft.content)
        parts.push_back(part.text);
    return parts.join(u'\n');
}

} // namespace

// The client turn ID serves twice: as upper-case text it is the message's own id, and as a QUuid
// it is the key under which drafts_ and the timeline find the message again. turnID stays empty in
// a draft.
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
    // The length is checked before trimming, so 3,990 letters followed by 20 spaces count as 4,010
    // and are refused.
    if (!canSend() || text.size() > kMaxTextUnits)
        co_return false;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && attachments.empty())
        co_return false;

    // For an ID that already has a draft, the text, attachments and context passed now are ignored
    // and the stored draft is submitted again, so a repeated call adds no second message.
    if (!drafts_.contains(clientTurnID)) {
        bool canonicalShown = false;
        // Any canonical message of this turn means the server already holds it. The call then
        // reports success without sending, which keeps a late repeat from delivering the message
        // twice.
        messages_.forEachWithClientTurn(clientTurnID, [&](qsizetype position) {
            canonicalShown = canonicalShown || messages_.at(position).delivery == ConversationDeliveryState::canonical;
        });
        if (canonicalShown)
            co_return true;
        ConversationMessage draft =
            makeDraft(clientTurnID, trimmed, attachments, context, ConversationDeliveryState::sending);
        // The draft must be stored before submit() runs, because submit() refuses an ID that
        // drafts_ does not contain.
        drafts_.insert(clientTurnID, draft);
        touch(Field::drafts);
        presentClientTurn(clientTurnID);
        appendMessage(std::move(draft));
    }
    co_return co_await submit(clientTurnID);
}

// Brings back a message whose delivery is unknown, without sending it. It is shown as uncertain
// and goes out only through retry() or another send() with the same ID. A turn that already has a
// draft or a timeline message is left as it is. Unlike send(), the text is neither trimmed nor
// checked for length.
void ConversationStore::restorePending(const QString& text, const std::vector<ConversationPreparedImage>& attachments,
                                       const QUuid& clientTurnID, const std::optional<QuibbHandoff>& context)
{
    if (drafts_.contains(clientTurnID))
        return;
    if (messages_.firstWithClientTurn(clientTurnID) >= 0)
        return;
    ConversationMessage draft =
        makeDraft(clientTurnID, text, attachments, context, ConversationDeliveryState::uncertain);
    drafts_.insert(clientTurnID, draft);
    touch(Field::drafts);
    appendMessage(std::move(draft));
}

// Sends the stored draft again under its old client turn ID; an ID without a draft gives false.
QCoro::Task<bool> ConversationStore::retry(QUuid clientTurnID)
{
    if (!canSend() || !drafts_.contains(clientTurnID))
        co_return false;
    co_return co_await submit(clientTurnID);
}

// The one path by which send() and retry() reach the server. It resets what was left of the
// previous request, marks the draft as sending, waits for the receipt and then records the message
// as accepted or uncertain. True means the receipt arrived without failure.
QCoro::Task<bool> ConversationStore::submit(QUuid clientTurnID)
{
    if (!token_ || !drafts_.contains(clientTurnID))
        co_return false;

    // The draft, account guard and token are taken before the first suspension, since the members
    // may change while the request is under way.
    ConversationMessage copy = drafts_.value(clientTurnID);
    const GenerationGuard account = accountGuard();
    const QString token = *token_;

    // These fields describe a single request, so they are all replaced before the new one starts;
    // a value left over from the last turn would otherwise be read as belonging to this one.
    assignAlways(recoveredRequest_, std::nullopt, Field::recoveredRequest);
    assign(pendingRequestInput_, std::optional(clientTurnID), Field::pendingRequestInput);
    assign(liveRequestTurn_, std::nullopt, Field::liveRequestTurn);
    assign(reconnectTerminals_, QHash<QString, QString>{}, Field::reconnectTerminals);
    assignAlways(turnResult_, std::nullopt, Field::turnResult);
    assign(activityTurnID_, std::optional<QString>(QString()), Field::activityTurnID);
    assign(isSending_, true, Field::isSending);
    assign(waitingForReply_, std::optional(clientTurnID), Field::waitingForReply);
    assign(localNotice_, std::nullopt, Field::localNotice);
    assign(progress_, ConversationProgress::sending, Field::progress);
    assign(requestAccepted_, false, Field::requestAccepted);

    // A draft that is being retried may still be marked uncertain, so both the stored draft and
    // its timeline copy go back to sending.
    copy.delivery = ConversationDeliveryState::sending;
    drafts_.insert(clientTurnID, copy);
    touch(Field::drafts);
    const QString idText = uuidUpper(clientTurnID);
    if (!liveIDs_.contains(idText)) {
        liveIDs_.insert(idText);
        touch(Field::liveIDs);
    }

    // The timeline copy follows the draft unless the server's own copy has replaced it.
    auto showInTimeline = [this, clientTurnID](const ConversationMessage& draft) {
        const qsizetype shown = messages_.firstWithClientTurn(clientTurnID);
        if (shown >= 0 && messages_.at(shown).delivery != ConversationDeliveryState::canonical)
            putMessage(shown, draft);
    };
    showInTimeline(copy);

    auto request = client_->submitTurn(token, clientTurnID, joinedText(copy), copy.localAttachments,
                                       copy.localContext.toOptional());
    auto receipt = co_await guardedAwait(account, std::move(request));
    // A send that stopped short while this account is still signed in may have reached the server.
    if (!receipt.owns())
        co_return false;
    // An interrupted request and a failed one both count as not accepted. Neither proves that the
    // server did not get the message, which is why the branch below says uncertain and keeps the
    // draft.
    const bool accepted = receipt && !receipt.failed();

    if (accepted) {
        assign(requestAccepted_, true, Field::requestAccepted);
        assign(isSending_, false, Field::isSending);
        // The position is looked up again because the timeline may have changed during the wait.
        // Only a copy still marked sending moves to accepted, so a canonical one is never set
        // back.
        const qsizetype shown = messages_.firstWithClientTurn(clientTurnID);
        if (shown >= 0 && messages_.at(shown).delivery == ConversationDeliveryState::sending) {
            ConversationMessage copyShown = messages_.at(shown);
            copyShown.delivery = ConversationDeliveryState::accepted;
            putMessage(shown, std::move(copyShown));
        }
        // Without a session the refresh is always needed; with one, only a message with
        // attachments asks for it. Its outcome does not change the result, as the message is
        // already accepted.
        if (!session_)
            co_await refresh(true);
        else if (!copy.localAttachments.empty())
            co_await refresh(false);
        co_return true;
    }

    assign(isSending_, false, Field::isSending);
    assign(waitingForReply_, std::nullopt, Field::waitingForReply);
    // The draft may have been confirmed or removed during the wait. Without this check the insert
    // would bring a removed draft back, or show a confirmed message as uncertain.
    if (!confirmedDrafts_.contains(clientTurnID) && drafts_.contains(clientTurnID)) {
        copy.delivery = ConversationDeliveryState::uncertain;
        drafts_.insert(clientTurnID, copy);
        touch(Field::drafts);
        showInTimeline(copy);
        assign(errorMessage_,
               std::optional<QString>(QStringLiteral("Delivery is unconfirmed. Refresh or retry the same message.")),
               Field::errorMessage);
    }
    co_await refresh(false);
    co_return false;
}

// Asks the server to stop the current turn. The notice appears at once, and the receipt decides
// whether the stop is acknowledged or the user is asked to try again.
QCoro::Task<> ConversationStore::cancel()
{
    // isCancelling_ is set before the wait, so a second call during it returns here and sends no
    // second request.
    if (!token_ || isCancelling_)
        co_return;
    const GenerationGuard account = accountGuard();
    const QString token = *token_;
    assign(isCancelling_, true, Field::isCancelling);
    assign(localNotice_, std::optional<QString>(QStringLiteral("Stopping\u2026")), Field::localNotice);

    auto request = client_->cancelTurn(token, QUuid::createUuid());
    auto receipt = co_await guardedAwait(account, std::move(request));
    // An unconfirmed stop says so even when the request itself was cut short.
    if (!receipt.owns())
        co_return;
    const bool confirmed = receipt && !receipt.failed();

    // This branch does not clear isCancelling_ itself, so while the session is still in progress
    // further calls to cancel() keep returning early. The acknowledgement is recorded before
    // settleCancellation() runs.
    if (confirmed) {
        assign(cancelAcknowledged_, true, Field::cancelAcknowledged);
        if (liveSession_ && liveSession_->status != u"in_progress")
            settleCancellation();
        co_return;
    }
    // Clearing isCancelling_ is what lets the user try the stop again.
    assign(cancelAcknowledged_, false, Field::cancelAcknowledged);
    assign(isCancelling_, false, Field::isCancelling);
    assign(localNotice_, std::nullopt, Field::localNotice);
    assign(errorMessage_, std::optional<QString>(QStringLiteral("Stop could not be confirmed. Try again.")),
           Field::errorMessage);
}

} // namespace tessary

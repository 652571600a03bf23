/*
 * Supplies the defaults a ConversationClient falls back on when an implementation overrides only
 * the required calls.
 */
#include "TessaryCore/net/ConversationClient.h"

#include "TessaryCore/net/APIError.h"

namespace tessary {

QCoro::Task<std::optional<ConversationSnapshot>> ConversationClient::conversationSnapshot(QString)
{
    co_return std::nullopt;
}

QCoro::Task<ConversationSession> ConversationClient::resetConversation(QString, QString)
{
    throw APIError::httpError(501, QStringLiteral("Could not start a new chat."));
    // Never reached, but co_return makes this a coroutine, so the error is thrown when the task is
    // awaited.
    co_return ConversationSession{};
}

QCoro::Task<ConversationReceipt> ConversationClient::submitTurn(QString token, QUuid clientTurnID, QString text,
                                                                std::vector<ConversationPreparedImage> attachments,
                                                                std::optional<QuibbHandoff> context)
{
    // Refused rather than sent without its context, which the four-argument form cannot carry.
    if (context)
        throw APIError::invalidURL();
    co_return co_await submitTurn(std::move(token), clientTurnID, std::move(text), std::move(attachments));
}

} // namespace tessary

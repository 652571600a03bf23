#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/conversation/ConversationEvent.h"
#include "TessaryCore/conversation/ConversationPage.h"
#include "TessaryCore/conversation/ConversationPreparedImage.h"
#include "TessaryCore/conversation/ConversationReceipt.h"
#include "TessaryCore/conversation/ConversationSession.h"
#include "TessaryCore/conversation/ConversationSnapshot.h"
#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace tessary {

// Everything the conversation store needs of the backend. Every call takes the
// session token first and may fail by throwing (the HTTP client throws APIError).
// Calls may be in flight at the same time; an implementation must allow that.
// Arguments are taken by value because they must outlive the suspended call.
class ConversationClient {
public:
    virtual ~ConversationClient() = default;

    // Without an implementation: nothing, at once.
    virtual QCoro::Task<std::optional<ConversationSnapshot>> conversationSnapshot(QString token);
    virtual QCoro::Task<ConversationSession> conversationSession(QString token) = 0;
    // Without an implementation: APIError httpError 501 "Could not start a new chat.".
    virtual QCoro::Task<ConversationSession> resetConversation(QString token, QString sessionID);
    // `after` is the cursor of older history; absent for the newest page.
    virtual QCoro::Task<ConversationPage> conversationPage(QString token, std::optional<QString> after) = 0;
    // Every event of the stream in order, read through one ConversationSSEParser.
    // Ends when the bytes end (a partial last event is dropped) or throws the
    // parser's error; destroying the generator stops the reading. Cancelling `cancel`
    // closes the connection at once, even while it is idle, and ends the generator
    // without an error.
    virtual QCoro::AsyncGenerator<ConversationEvent> conversationEvents(QString token,
                                                                        CancellationToken cancel = {}) = 0;
    virtual QCoro::Task<ConversationReceipt> submitTurn(QString token, QUuid clientTurnID, QString text,
                                                        std::vector<ConversationPreparedImage> attachments) = 0;
    // Without an implementation: the form above when there is no context;
    // APIError invalidURL, without sending anything, when there is one.
    virtual QCoro::Task<ConversationReceipt> submitTurn(QString token, QUuid clientTurnID, QString text,
                                                        std::vector<ConversationPreparedImage> attachments,
                                                        std::optional<QuibbHandoff> context);
    // `clientRequestID` is fresh for every cancel request.
    virtual QCoro::Task<ConversationReceipt> cancelTurn(QString token, QUuid clientRequestID) = 0;
};

} // namespace tessary

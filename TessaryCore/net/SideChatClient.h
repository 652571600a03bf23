#pragma once

#include "TessaryCore/conversation/ConversationChat.h"

#include <QCoroTask>
#include <QString>
#include <QUuid>

#include <vector>

namespace tessary {

// The account's list of chats: the main chat and its side chats. Every call takes the session
// token and may fail by throwing (the HTTP client throws APIError).
class SideChatClient {
public:
    virtual ~SideChatClient() = default;

    // In the server's order.
    virtual QCoro::Task<std::vector<ConversationChat>> conversationChats(QString token) = 0;
    virtual QCoro::Task<ConversationChat> createConversationChat(QString token) = 0;
    // The title is sent exactly as given.
    virtual QCoro::Task<ConversationChat> renameConversationChat(QUuid id, QString title, QString token) = 0;
};

} // namespace tessary

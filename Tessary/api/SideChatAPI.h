#pragma once

#include "Tessary/api/APIArea.h"
#include "Tessary/api/APIClient.h"
#include "TessaryCore/net/SideChatClient.h"

namespace tessary {

// The chat list endpoints over the application's transport; never on a chat-scoped client.
class SideChatAPI : public APIArea<SideChatAPI, SideChatClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<std::vector<ConversationChat>> conversationChats(QString token) override;
    QCoro::Task<ConversationChat> createConversationChat(QString token) override;
    QCoro::Task<ConversationChat> renameConversationChat(QUuid id, QString title, QString token) override;
};

} // namespace tessary

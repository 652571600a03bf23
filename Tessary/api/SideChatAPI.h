#pragma once

#include "Tessary/api/APIClient.h"
#include "TessaryCore/net/SideChatClient.h"

namespace tessary {

// The chat list endpoints over the application's transport; never on a chat-scoped client.
class SideChatAPI : public SideChatClient {
public:
    explicit SideChatAPI(APIClient& api) : api_(api) { }
    // Over the process-wide transport, APIClient::shared().
    static SideChatAPI& shared();

    QCoro::Task<std::vector<ConversationChat>> conversationChats(QString token) override;
    QCoro::Task<ConversationChat> createConversationChat(QString token) override;
    QCoro::Task<ConversationChat> renameConversationChat(QUuid id, QString title, QString token) override;

private:
    APIClient& api_;
};

} // namespace tessary

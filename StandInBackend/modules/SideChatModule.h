#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QJsonObject>
#include <QUuid>

#include <vector>

namespace tessary::standin {

// The account's list of chats: one main chat and the side chats the user starts and renames.
// Each side chat talks through the conversation routes with its id as "chat_id".
class SideChatModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    // The account's chats in list order, the main chat first.
    std::vector<QJsonObject> chats(const QUuid& user);

private:
    Response list(const Request& request);
    Response create(const Request& request);
    Response rename(const Request& request);

    StandInServer* m_server = nullptr;
    QHash<QUuid, std::vector<QJsonObject>> m_chats;
};

} // namespace tessary::standin

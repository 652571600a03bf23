#pragma once

#include "StandInBackend/StandInServer.h"

#include <QJsonObject>
#include <QUuid>

#include <vector>

namespace tessary::standin {

// The account's list of chats: one main chat and the side chats the user starts and renames, kept in
// the stand-in's database. Each side chat talks through the conversation routes with its id as "chat_id".
class SideChatModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    // The account's chats in list order, the main chat first. The first look writes the main chat, within
    // the caller's transaction.
    std::vector<QJsonObject> chats(const QUuid& user);

private:
    Response list(const Request& request);
    Response create(const Request& request);
    Response rename(const Request& request);

    // Within the caller's transaction.
    QJsonObject add(const QUuid& user, const QString& title, bool main);

    StandInServer* server_ = nullptr;
};

} // namespace tessary::standin

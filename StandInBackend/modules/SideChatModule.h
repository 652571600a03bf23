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
    // A title as the rename dialog sends it: at most 100 user-perceived characters, each of at most
    // the units the application keeps of one. Past it, 422.
    static constexpr qsizetype maxTitleCharacters = 100;
    static constexpr qsizetype maxTitleUnits = 32 * maxTitleCharacters;
    // The side chats one account keeps; past it, and past the account's room, 413. Each chat is
    // counted in the room for its title and the room's item bytes.
    static constexpr int maxSideChats = 500;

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

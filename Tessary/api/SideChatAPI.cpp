/*
 * Lists, creates and renames conversation chats on one base path; the rename appends the chat's id
 * to it. The small structs here shape the JSON and stay private to this code.
 */
#include "Tessary/api/SideChatAPI.h"

#include "TessaryCore/base/UuidText.h"

namespace tessary {

namespace {

const QString chatsPath = QStringLiteral("api/v1/conversations/chats");

// Envelope of the list answer; conversationChats unwraps it and returns just the vector.
struct ConversationChatList {
    std::vector<ConversationChat> items;
    TESSARY_JSON_FIELDS(ConversationChatList, items)
};

// Body of the rename: title is its one field, so the PATCH names no other property of the chat.
struct ConversationChatPatch {
    QString title;
    TESSARY_JSON_FIELDS(ConversationChatPatch, title)
};

} // namespace

QCoro::Task<std::vector<ConversationChat>> SideChatAPI::conversationChats(QString token)
{
    auto task = api_.get<ConversationChatList>(chatsPath, {}, token);
    co_return (co_await std::move(task)).items;
}

QCoro::Task<ConversationChat> SideChatAPI::createConversationChat(QString token)
{
    auto task = api_.send<ConversationChat>(chatsPath, EmptyRequestBody{}, token);
    co_return co_await std::move(task);
}

QCoro::Task<ConversationChat> SideChatAPI::renameConversationChat(QUuid id, QString title, QString token)
{
    // The canonical upper-case form is one path segment of hex digits and hyphens.
    auto task =
        api_.patch<ConversationChat>(chatsPath + u'/' + uuidUpper(id), ConversationChatPatch{std::move(title)}, token);
    co_return co_await std::move(task);
}

} // namespace tessary

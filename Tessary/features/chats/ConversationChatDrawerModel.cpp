#include "Tessary/features/chats/ConversationChatDrawerModel.h"

#include "Tessary/features/chats/ChatsLog.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/base/TextTrim.h"

#include <QPointer>

namespace tessary {

ConversationChatDrawerModel::ConversationChatDrawerModel(SideChatClient& client, TokenSource token,
                                                         KitBinding<bool> busy, QObject* parent)
    : QObject(parent), client_(client), token_(std::move(token)), busy_(std::move(busy))
{
}

std::optional<ConversationChat> ConversationChatDrawerModel::mainChat() const
{
    for (const ConversationChat& chat : items_)
        if (chat.is_main)
            return chat;
    return std::nullopt;
}

std::vector<ConversationChat> ConversationChatDrawerModel::sideChats() const
{
    std::vector<ConversationChat> side;
    for (const ConversationChat& chat : items_)
        if (!chat.is_main)
            side.push_back(chat);
    return side;
}

bool ConversationChatDrawerModel::showsEmptyNote() const
{
    return !items_.empty() && !error_ && sideChats().empty();
}

bool ConversationChatDrawerModel::canSave() const
{
    return !trimmedWhitespaceAndNewlines(name_).isEmpty();
}

QString ConversationChatDrawerModel::renamedTitle(const QString& name)
{
    return leftGraphemes(trimmedWhitespaceAndNewlines(name), titleLimit);
}

void ConversationChatDrawerModel::setBusy(bool busy)
{
    if (busy_.set)
        busy_.set(busy);
    emit changed();
}

void ConversationChatDrawerModel::setError(std::optional<QString> error)
{
    error_ = std::move(error);
    emit changed();
}

void ConversationChatDrawerModel::setPresented(bool presented)
{
    if (presented_ == presented)
        return;
    presented_ = presented;
    if (presented_)
        loadChats();
}

QCoro::Task<> ConversationChatDrawerModel::loadChats()
{
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    QPointer<ConversationChatDrawerModel> self(this);
    loading_ = true;
    setError(std::nullopt);
    std::optional<std::vector<ConversationChat>> listed;
    try {
        listed = co_await client_.conversationChats(*token);
    } catch (const std::exception& error) {
        qCInfo(lcChats).noquote() << "[Chats] list failed:" << error.what();
    }
    // A list asked for under another account is not this account's.
    if (!self || token_() != token)
        co_return;
    if (listed)
        items_ = std::move(*listed);
    else
        error_ = QString::fromUtf8(loadFailure);
    loading_ = false;
    emit changed();
}

QCoro::Task<> ConversationChatDrawerModel::createChat()
{
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    QPointer<ConversationChatDrawerModel> self(this);
    setBusy(true);
    setError(std::nullopt);
    std::optional<ConversationChat> created;
    try {
        created = co_await client_.createConversationChat(*token);
    } catch (const std::exception& error) {
        qCInfo(lcChats).noquote() << "[Chats] create failed:" << error.what();
    }
    if (!self)
        co_return;
    // A chat started under the previous account must never be selected under the new one.
    if (token_() != token) {
        setBusy(false);
        co_return;
    }
    if (created) {
        if (onSelect)
            onSelect(*created);
    } else {
        error_ = QString::fromUtf8(createFailure);
    }
    setBusy(false);
}

void ConversationChatDrawerModel::beginRename(const ConversationChat& chat)
{
    name_ = chat.title;
    editing_ = chat;
    emit changed();
}

void ConversationChatDrawerModel::setName(const QString& name)
{
    name_ = name;
    emit changed();
}

void ConversationChatDrawerModel::cancelRename()
{
    editing_.reset();
    emit changed();
}

void ConversationChatDrawerModel::saveRename()
{
    if (!canSave())
        return;
    if (editing_)
        renameChat(*editing_);
    editing_.reset();
    emit changed();
}

QCoro::Task<> ConversationChatDrawerModel::renameChat(ConversationChat chat)
{
    const QString title = renamedTitle(name_);
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    QPointer<ConversationChatDrawerModel> self(this);
    setBusy(true);
    setError(std::nullopt);
    bool renamed = false;
    try {
        co_await client_.renameConversationChat(chat.id, title, *token);
        renamed = true;
    } catch (const std::exception& error) {
        qCInfo(lcChats).noquote() << "[Chats] rename failed:" << error.what();
    }
    if (!self)
        co_return;
    if (token_() != token) {
        setBusy(false);
        co_return;
    }
    if (renamed) {
        auto reload = loadChats();
        co_await std::move(reload);
        if (!self)
            co_return;
    } else {
        error_ = QString::fromUtf8(renameFailure);
    }
    setBusy(false);
}

} // namespace tessary

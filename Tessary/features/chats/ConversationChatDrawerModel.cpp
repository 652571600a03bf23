/*
 * Runs the drawer's list, create and rename requests as coroutines and signals changed() as its
 * own state moves. The requests go through read_, which is given the token source and the handling
 * of failures. Creating and renaming raise the shared busy flag and clear the old error first, and
 * lower the flag at the end. The list is replaced as a whole by loadChats(), so a rename shows up
 * through a reload and not by editing items_.
 */
#include "Tessary/features/chats/ConversationChatDrawerModel.h"

#include "Tessary/features/chats/ChatsLog.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/base/TextTrim.h"

namespace tessary {

ConversationChatDrawerModel::ConversationChatDrawerModel(SideChatClient& client, TokenSource token,
                                                         KitBinding<bool> busy, QObject* parent)
    : ChangeNotifier(parent), client_(client), token_(std::move(token)), busy_(std::move(busy))
{
    // A list asked for under another account is not this account's. The loads are not ordered against
    // one another: the first to end, whatever became of it, ends the loading.
    read_.account(token_)
        .onFailure([](const std::exception_ptr& failure) {
            qCInfo(lcChats).noquote() << "[Chats] list failed:" << failureText(failure);
            return std::optional<QString>(QString::fromUtf8(loadFailure));
        })
        .endBusyOnFirstAnswer()
        .onBusy([this](bool busy) {
            // Set when the first read ends, failed or not, and not reset afterwards. Until then
            // loading() is true even if no read has started.
            if (!busy)
                listed_ = true;
        });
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

// An empty list gives no note, since it may just not have loaded. A list holding the main chat
// alone does give one.
bool ConversationChatDrawerModel::showsEmptyNote() const
{
    return !items_.empty() && !read_.error() && sideChats().empty();
}

bool ConversationChatDrawerModel::canSave() const
{
    return !trimmedWhitespaceAndNewlines(name_).isEmpty();
}

// Trimming first keeps outer spaces from using up the limit: three spaces followed by 120 letters
// give the first 100 letters, not 97.
QString ConversationChatDrawerModel::renamedTitle(const QString& name)
{
    return leftGraphemes(trimmedWhitespaceAndNewlines(name), titleLimit);
}

// The binding may have no setter, but listeners are told either way.
void ConversationChatDrawerModel::setBusy(bool busy)
{
    if (busy_.set)
        busy_.set(busy);
    emit changed();
}

// Repeating the same value does nothing, so the list is read once per opening. The task isn't
// awaited: a QCoro task starts at once and runs on by itself. Closing doesn't cancel it.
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
    auto request = client_.conversationChats(*token);
    auto apply = [this](std::vector<ConversationChat>& listed) { items_ = std::move(listed); };
    auto listing = read_.run(std::move(request), {}, std::move(apply));
    co_await std::move(listing);
}

// A change's failure is logged and shown in the words of what failed.
StoreRead::FailureStep ConversationChatDrawerModel::failedTo(const char* what, const char* text)
{
    // The lambda keeps the bare pointers, so callers must pass strings that outlive the request,
    // such as literals or the static constants.
    return [what, text](const std::exception_ptr& failure) {
        qCInfo(lcChats).noquote() << "[Chats]" << what << "failed:" << failureText(failure);
        return std::optional<QString>(QString::fromUtf8(text));
    };
}

// The new chat is handed to onSelect but not added to items_; it appears there after the next
// loadChats().
QCoro::Task<> ConversationChatDrawerModel::createChat()
{
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    setBusy(true);
    read_.setError(std::nullopt);
    // A chat started under the previous account must never be selected under the new one.
    auto request = client_.createConversationChat(*token);
    auto select = [this](ConversationChat& created) {
        if (onSelect)
            onSelect(created);
    };
    auto creating = read_.act(std::move(request), {}, std::move(select), failedTo("create", createFailure));
    const auto created = co_await guardedAwait(this, std::move(creating));
    // The model may have been destroyed during the wait, so this check must come before any member
    // is touched.
    if (!created.ownerAlive())
        co_return;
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

// A blank name leaves the dialog open. Otherwise editing_ is cleared without waiting for the
// server, and a failure shows later through error().
void ConversationChatDrawerModel::saveRename()
{
    if (!canSave())
        return;
    if (editing_)
        renameChat(*editing_);
    editing_.reset();
    emit changed();
}

// Takes the chat by value because saveRename() resets editing_ while this coroutine is still
// suspended. The title is worked out before the first wait, so later edits to name_ don't affect
// it.
QCoro::Task<> ConversationChatDrawerModel::renameChat(ConversationChat chat)
{
    const QString title = renamedTitle(name_);
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    setBusy(true);
    read_.setError(std::nullopt);
    // A rename answered for the previous account reads no list for the new one.
    auto request = client_.renameConversationChat(chat.id, title, *token);
    auto renaming = read_.act(
        std::move(request), {}, [](ConversationChat&) {}, failedTo("rename", renameFailure));
    auto renamed = co_await guardedAwait(this, std::move(renaming));
    if (!renamed.ownerAlive())
        co_return;
    // The answer's own chat is ignored and the list is read again instead. Busy stays on until
    // that reload ends too; any other outcome skips straight to lowering it.
    if (*renamed == StoreRead::Outcome::applied) {
        auto reload = loadChats();
        const auto reloaded = co_await guardedAwait(this, std::move(reload));
        if (!reloaded.ownerAlive())
            co_return;
    }
    setBusy(false);
}

} // namespace tessary

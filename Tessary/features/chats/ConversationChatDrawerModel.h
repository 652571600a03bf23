#pragma once

#include "Tessary/ui/kit/KitBinding.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/conversation/ConversationChat.h"
#include "TessaryCore/net/SideChatClient.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The chat drawer's state and flows: the account's chats as the server last listed them, new side
// chats and renames. It never selects a chat itself; choices go to `onSelect`. Every flow reads
// the session token when it starts and drops its result when the token changed meanwhile.
class ConversationChatDrawerModel : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    static constexpr qsizetype titleLimit = 100;
    static constexpr const char* loadFailure = "Couldn\u2019t load chats. Try again.";
    static constexpr const char* createFailure = "Couldn\u2019t start a chat. Try again.";
    static constexpr const char* renameFailure = "Couldn\u2019t update this chat. Try again.";

    ConversationChatDrawerModel(SideChatClient& client, TokenSource token, KitBinding<bool> busy,
                                QObject* parent = nullptr);

    const std::vector<ConversationChat>& items() const { return items_; }
    // From the start until a read of the list ends, and again while one is under way.
    bool loading() const { return !listed_ || read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    const std::optional<ConversationChat>& editing() const { return editing_; }
    const QString& name() const { return name_; }
    bool busy() const { return busy_.get ? busy_.get() : false; }

    std::optional<ConversationChat> mainChat() const;
    std::vector<ConversationChat> sideChats() const;
    // "Give a topic its own space." shows: chats listed, no error, none of them a side chat.
    bool showsEmptyNote() const;
    bool showsLoadingRow() const { return loading() && items_.empty(); }
    bool canSave() const;

    // A chosen chat, or the chat just started.
    std::function<void(const ConversationChat&)> onSelect;

    QCoro::Task<> loadChats();
    // "Try again" after the list failed to load.
    void tryAgain() { loadChats(); }
    QCoro::Task<> createChat();
    void beginRename(const ConversationChat& chat);
    void setName(const QString& name);
    void cancelRename();
    // "Save" in the rename dialog.
    void saveRename();
    QCoro::Task<> renameChat(ConversationChat chat);
    // The drawer opened or closed; opening loads the list.
    void setPresented(bool presented);

    // The name as sent: trimmed, then at most 100 user-perceived characters.
    static QString renamedTitle(const QString& name);

private:
    void setBusy(bool busy);
    static StoreRead::FailureStep failedTo(const char* what, const char* text);

    SideChatClient& client_;
    TokenSource token_;
    KitBinding<bool> busy_;
    std::vector<ConversationChat> items_;
    std::optional<ConversationChat> editing_;
    QString name_;
    bool presented_ = false;
    // A read of the list has ended, whatever it came to.
    bool listed_ = false;
    StoreRead read_{this};
};

} // namespace tessary

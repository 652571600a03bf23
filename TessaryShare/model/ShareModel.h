#pragma once

#include "TessaryShare/client/ShareClient.h"
#include "TessaryShare/content/ShareContent.h"
#include "TessaryCore/base/CancellationToken.h"

#include <QObject>

#include <memory>
#include <optional>

namespace tessary {

// The state behind the share sheet: it reads the published session, loads what is shared and the
// side chats beside it, holds the user's message and choice of chat, and sends the share as one turn.
// The first attempt freezes what it sends, so every retry repeats the same turn.
class ShareModel : public QObject {
    Q_OBJECT
public:
    struct Destination {
        enum class Kind { existing, main, newChat };
        Kind kind = Kind::main;
        QUuid id; // existing only
        QString title; // existing only

        static Destination mainChat() { return {Kind::main, {}, {}}; }
        static Destination newChat() { return {Kind::newChat, {}, {}}; }
        static Destination existing(const QUuid& id, const QString& title) { return {Kind::existing, id, title}; }
        friend bool operator==(const Destination&, const Destination&) = default;
    };

    struct Services {
        ShareClient::SessionLoader loadSession; // throws when the keychain can't be read
        ShareClient::Transport transport; // the client's own when empty
        APIOrigin origin; // where the session's token may go
    };

    // The sheet passes no content: the start loads it.
    explicit ShareModel(Services services, std::optional<ShareContent> content = std::nullopt,
                        QObject* parent = nullptr);
    ~ShareModel() override;

    // Once per model, even when it fails; failures end in `error`.
    QCoro::Task<> start(std::vector<ShareAttachment> attachments, CancellationToken cancel = {});
    QCoro::Task<> loadChats();
    bool canSend() const;
    // True when the backend accepted the turn.
    QCoro::Task<bool> send();

    void setInstruction(const QString& instruction);
    void setDestination(const Destination& destination);

    const std::optional<ShareContent>& content() const { return content_; }
    const QString& instruction() const { return instruction_; }
    const Destination& destination() const { return destination_; }
    const std::vector<ConversationChat>& chats() const { return chats_; }
    bool loadingChats() const { return loadingChats_; }
    bool chatError() const { return chatError_; }
    bool busy() const { return busy_; }
    const std::optional<QString>& error() const { return error_; }
    bool newChatUnconfirmed() const { return newChatUnconfirmed_; }
    const std::optional<ShareSubmission>& submission() const { return submission_; }
    ShareClient* client() const { return client_.get(); }
    bool loaded() const { return loaded_; }
    // The message as it would go now.
    QString message() const;

signals:
    void changed();
    // The chat list was replaced (loaded, failed or emptied).
    void chatsChanged();

private:
    template <typename T>
    void set(T& field, T value);

    Services services_;
    std::optional<ShareContent> content_;
    QString instruction_;
    Destination destination_;
    std::vector<ConversationChat> chats_;
    bool loadingChats_ = true;
    bool chatError_ = false;
    bool busy_ = false;
    std::optional<QString> error_;
    bool newChatUnconfirmed_ = false;
    std::optional<ShareSubmission> submission_;
    std::unique_ptr<ShareClient> client_;
    bool loaded_ = false;
    // Fires as the sheet closes: its work is wanted until then; it has one account for its life.
    CancellationToken closed_;
};

} // namespace tessary

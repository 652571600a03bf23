#pragma once

#include "Tessary/features/chats/ConversationChatsModel.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

namespace tessary {

class ConversationStore;

// The chat area inside the drawer container: the main chat and every opened side chat kept alive
// on top of each other with only the selected one visible, and a spinner over them while the
// selected side chat's store is being made.
class ConversationChatsView : public QWidget {
    Q_OBJECT
public:
    // Builds the chat screen of a store; `chatID` is none for the main chat.
    using ChatScreenFactory =
        std::function<QWidget*(ConversationStore* store, std::optional<QUuid> chatID, QWidget* parent)>;

    ConversationChatsView(ConversationChatsModel* model, ConversationStore* mainStore, ChatScreenFactory screens,
                          QWidget* parent = nullptr);

    // The screen of the main chat (none) or of a side chat; null when it has none yet.
    QWidget* screen(const std::optional<QUuid>& chatID) const;
    QWidget* spinner() const { return spinner_; }
    QWidget* visibleScreen() const;

private:
    void addScreen(ConversationStore* store, const std::optional<QUuid>& chatID);
    void sync();

    QPointer<ConversationChatsModel> model_;
    ChatScreenFactory screens_;
    QStackedLayout* stack_ = nullptr;
    QWidget* main_ = nullptr;
    QHash<QUuid, QWidget*> side_;
    QWidget* spinner_ = nullptr;
};

} // namespace tessary

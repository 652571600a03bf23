#pragma once

#include "Tessary/features/chats/ConversationChatDrawerModel.h"
#include "Tessary/features/chats/ConversationChatsModel.h"
#include "Tessary/features/chats/ui/ConversationChatDrawer.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

namespace tessary {

class AppState;
class ConversationStore;
class SideChatClient;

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

// What the application builds for the chat area in one call: the chats model, the drawer's
// model, the content and the drawer's content, all wired to each other.
//
//     auto* chats = new ConversationChats(appState, mainStore, SideChatAPI::shared(), clients,
//                                         launchpadBinding, screenFactory, parent);
//     drawerContainer->setContent(chats->content());
//     drawerContainer->setDrawer(chats->drawer());
//     // container open/closed  -> chats->setDrawerOpen(bool)
//     // chats->drawerStateChanged() -> container open = chats->model().showsChats(),
//     //                                container busy = chats->model().chatsBusy()
class ConversationChats : public QObject {
    Q_OBJECT
public:
    ConversationChats(AppState* appState, ConversationStore* mainStore, SideChatClient& client,
                      ConversationChatsModel::ClientFactory clients, KitBinding<bool> launchpadOpen,
                      ConversationChatsView::ChatScreenFactory screens, QObject* parent = nullptr);

    ConversationChatsModel& model() const { return *model_; }
    ConversationChatDrawerModel& drawerModel() const { return *drawerModel_; }
    ConversationChatsView* content() const { return content_; }
    ConversationChatDrawer* drawer() const { return drawer_; }
    // The container opened or closed the drawer (a drag, the scrim, the open button).
    void setDrawerOpen(bool open);
    // Opens the drawer: the chat screen's "Open navigation" button.
    void openDrawer() { setDrawerOpen(true); }

    // Where a side chat's dictation keeps its recordings: "Dictation-side-<UUID>" under the
    // application's data folder.
    static QString dictationDirectory(const QUuid& chatID);

signals:
    // The drawer's open or busy state changed.
    void drawerStateChanged();

private:
    QPointer<AppState> appState_;
    ConversationChatsModel* model_ = nullptr;
    ConversationChatDrawerModel* drawerModel_ = nullptr;
    ConversationChatsView* content_ = nullptr;
    ConversationChatDrawer* drawer_ = nullptr;
};

} // namespace tessary

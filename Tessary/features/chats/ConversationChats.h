#pragma once

#include "Tessary/features/chats/ConversationChatDrawerModel.h"
#include "Tessary/features/chats/ConversationChatsModel.h"
#include "Tessary/features/chats/ui/ConversationChatDrawer.h"
#include "Tessary/features/chats/ui/ConversationChatsView.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

namespace tessary {

class AppState;
class ConversationStore;
class SideChatClient;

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

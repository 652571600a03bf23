/*
 * Builds the chat area's two models and two widgets and connects them. A choice in the drawer goes
 * through the drawer model's onSelect to the chats model, which changes the selection and closes
 * the drawer. The chats model's changed signal then flows back to the drawer model, the drawer
 * widget and drawerStateChanged. The busy flag lives in the chats model and reaches the drawer
 * model as a binding.
 */
#include "Tessary/features/chats/ConversationChats.h"

#include "Tessary/state/AppState.h"
#include "TessaryCore/base/UuidText.h"

#include <QDir>
#include <QStandardPaths>

namespace tessary {

ConversationChats::ConversationChats(AppState* appState, ConversationStore* mainStore, SideChatClient& client,
                                     ConversationChatsModel::ClientFactory clients, KitBinding<bool> launchpadOpen,
                                     ConversationChatsView::ChatScreenFactory screens, QObject* parent)
    : QObject(parent), appState_(appState)
{
    model_ = new ConversationChatsModel(appState, std::move(clients), launchpadOpen, this);
    // The token and name callbacks hold this guarded pointer, so after the AppState is destroyed
    // they yield no token and the fallback name.
    QPointer<AppState> state(appState);
    drawerModel_ = new ConversationChatDrawerModel(
        client, [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; },
        KitBinding<bool>{[this] { return model_->chatsBusy(); },
                         [this](const bool& busy) { model_->setChatsBusy(busy); }},
        this);
    drawerModel_->onSelect = [this](const ConversationChat& chat) { model_->select(chat); };
    content_ = new ConversationChatsView(model_, mainStore, std::move(screens));
    drawer_ = new ConversationChatDrawer(
        drawerModel_,
        ChatDrawerHost{[this] { return model_->selected(); }, [this] { return model_->launchpadOpen(); },
                       [state] { return state ? state->assistantPreferences().name : QStringLiteral("Quibb"); },
                       [this] { model_->dismiss(); }, [this] { model_->openApps(); }});
    connect(model_, &ConversationChatsModel::changed, this, [this] {
        drawerModel_->setPresented(model_->showsChats());
        drawer_->refresh();
        emit drawerStateChanged();
    });
    if (appState)
        connect(appState, &AppState::didChange, drawer_, [this](AppState::Field field) {
            if (field == AppState::Field::assistantPreferences || field == AppState::Field::selectedChatID)
                drawer_->refresh();
        });
    // Covers a chat that is already selected at start, for which no change signal comes. It runs
    // last, when the view is already listening for storeAdded.
    model_->prepareSelectedChat();
}

void ConversationChats::setDrawerOpen(bool open)
{
    // While busy, a close request leaves showsChats true and emits nothing; opening is accepted at
    // any time.
    if (!open && model_->chatsBusy())
        return;
    model_->setShowsChats(open);
}

QString ConversationChats::dictationDirectory(const QUuid& chatID)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Dictation-side-") + uuidUpper(chatID));
}

} // namespace tessary

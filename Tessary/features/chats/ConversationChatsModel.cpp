/*
 * Tracks the selected chat, the drawer's flags and one store per opened side chat. A selection
 * change in AppState is announced through changed at once, and a queued run of prepareSelectedChat
 * then fetches a client and builds the store if none exists. Until that store is in the map,
 * showsSpinner stays true. The setters emit changed only when a value really changes, which stops
 * listeners that write the same value back from looping.
 */
#include "Tessary/features/chats/ConversationChatsModel.h"

#include "Tessary/state/AppState.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/conversation/store/ConversationStore.h"

#include <algorithm>

namespace tessary {

ConversationChatsModel::ConversationChatsModel(AppState* appState, ClientFactory clients,
                                               KitBinding<bool> launchpadOpen, QObject* parent)
    : QObject(parent), appState_(appState), clients_(std::move(clients)), launchpad_(std::move(launchpadOpen))
{
    if (appState_)
        connect(appState_, &AppState::didChange, this, [this](AppState::Field field) {
            if (field != AppState::Field::selectedChatID)
                return;
            emit changed();
            schedulePreparation();
        });
}

void ConversationChatsModel::schedulePreparation()
{
    // Like a task keyed by the selection, it starts after the change has been shown, so a new side
    // chat shows the spinner until its store exists; several changes in one turn make one run.
    if (preparationQueued_)
        return;
    preparationQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the run, so a selection change made during it can queue another.
            preparationQueued_ = false;
            prepareSelectedChat();
        },
        Qt::QueuedConnection);
}

ConversationChatsModel::~ConversationChatsModel() = default;

const std::optional<QUuid>& ConversationChatsModel::selected() const
{
    // The function returns a reference, so the empty value needs static storage to outlive the
    // call.
    static const std::optional<QUuid> none;
    return appState_ ? appState_->selectedChatID() : none;
}

ConversationStore* ConversationChatsModel::store(const QUuid& chatID) const
{
    const auto it = stores_.find(chatID);
    return it == stores_.end() ? nullptr : it->second;
}

std::vector<QUuid> ConversationChatsModel::sideChats() const
{
    std::vector<QUuid> ids;
    for (const auto& [id, store] : stores_)
        ids.push_back(id);
    // The map follows QUuid's own ordering, which need not match the order of the text form.
    std::sort(ids.begin(), ids.end(), [](const QUuid& a, const QUuid& b) { return uuidUpper(a) < uuidUpper(b); });
    return ids;
}

bool ConversationChatsModel::showsSpinner() const
{
    return selected() && !store(*selected());
}

void ConversationChatsModel::setShowsChats(bool shows)
{
    if (showsChats_ == shows)
        return;
    showsChats_ = shows;
    emit changed();
}

void ConversationChatsModel::setChatsBusy(bool busy)
{
    if (chatsBusy_ == busy)
        return;
    chatsBusy_ = busy;
    emit changed();
}

void ConversationChatsModel::select(const ConversationChat& chat)
{
    // The main chat is stored as no selection, whatever id the chat carries.
    if (appState_)
        appState_->setSelectedChatID(chat.is_main ? std::nullopt : std::optional<QUuid>(chat.id));
    if (launchpad_.set)
        launchpad_.set(false);
    setShowsChats(false);
}

void ConversationChatsModel::dismiss()
{
    if (!chatsBusy_)
        setShowsChats(false);
}

void ConversationChatsModel::openApps()
{
    setShowsChats(false);
    if (launchpad_.set)
        launchpad_.set(true);
}

QCoro::Task<> ConversationChatsModel::prepareSelectedChat()
{
    // A newer selection supersedes this run; its own run finishes the work.
    preparation_.advance();
    const GenerationGuard guard(this, {&preparation_});
    const std::optional<QUuid> wanted = selected();
    if (wanted && !store(*wanted) && clients_) {
        auto request = clients_(*wanted);
        auto client = co_await guardedAwait(guard, std::move(request));
        // If the selection moves from A to B during the wait, A's run ends here and leaves the
        // pending flag to B's run.
        if (!client || selected() != wanted)
            co_return;
        // Looked up again because another run may have added the store during the wait; the map
        // would keep the first one while storeAdded announced a second.
        if (!store(*wanted)) {
            // The model is the store's parent and so its owner; the map holds plain pointers.
            auto* created = new ConversationStore(
                std::move(client.value()), [](const QString&) {}, Clock::system(), this);
            // The map entry must come before the signals: storeAdded makes the view sync, and sync
            // asks the map whether the spinner is still due.
            stores_.emplace(*wanted, created);
            emit storeAdded(*wanted, created);
            emit changed();
        }
    }
    if (guard.isCurrent() && appState_)
        appState_->setChatNavigationPending(false);
}

} // namespace tessary

#pragma once

#include "Tessary/ui/kit/KitBinding.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/conversation/ConversationChat.h"
#include "TessaryCore/conversation/store/ConversationStore.h"
#include "TessaryCore/net/ConversationClient.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tessary {

class AppState;

// The chat area's state: which chat shows (AppState's selected chat; none is the main chat), one
// conversation store per side chat opened so far, each on a client scoped to its chat, and the
// drawer's open and busy flags. Stores are only ever added while the model lives.
class ConversationChatsModel : public QObject {
    Q_OBJECT
public:
    // Makes the client of one side chat: conversation requests carry its "chat_id".
    using ClientFactory = std::function<QCoro::Task<std::shared_ptr<ConversationClient>>(QUuid chatID)>;

    ConversationChatsModel(AppState* appState, ClientFactory clients, KitBinding<bool> launchpadOpen,
                           QObject* parent = nullptr);
    ~ConversationChatsModel() override;

    const std::optional<QUuid>& selected() const;
    ConversationStore* store(const QUuid& chatID) const;
    // Side chats with a store, in the order of their ids' upper-case text.
    std::vector<QUuid> sideChats() const;
    // The selected side chat has no store yet: a spinner covers the chat area.
    bool showsSpinner() const;
    bool showsChats() const { return showsChats_; }
    bool chatsBusy() const { return chatsBusy_; }
    void setShowsChats(bool shows);
    void setChatsBusy(bool busy);
    bool launchpadOpen() const { return launchpad_.get ? launchpad_.get() : false; }

    // The drawer's choices.
    void select(const ConversationChat& chat);
    void dismiss();
    void openApps();

    // Makes the selected side chat's store exist; runs whenever the selection changes.
    QCoro::Task<> prepareSelectedChat();

signals:
    void changed();
    // A side chat's store was made; the view builds its chat screen.
    void storeAdded(QUuid chatID, ConversationStore* store);

private:
    void schedulePreparation();

    QPointer<AppState> appState_;
    ClientFactory clients_;
    KitBinding<bool> launchpad_;
    std::map<QUuid, ConversationStore*> stores_;
    bool showsChats_ = false;
    bool chatsBusy_ = false;
    Generation preparation_;
    bool preparationQueued_ = false;
};

} // namespace tessary

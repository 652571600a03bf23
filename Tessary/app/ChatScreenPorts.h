/*
 * Puts the live-voice controller and the companion behind the interfaces the chat screen uses.
 * Each port is a QObject that borrows its controller and relays calls and signals, while the store
 * it was built with tells the controller which conversation is meant.
 */
#pragma once

#include "Tessary/features/chat/ConversationScreenPorts.h"

#include <QPointer>

namespace tessary {

class ConversationLiveVoice;
class ConversationStore;
class FennickController;

// The shared live-voice controller as the chat page sees it; a call started here holds this
// page's store.
class ChatLiveVoicePort final : public ConversationScreenVoice {
    Q_OBJECT
public:
    // The store may be null, unlike the companion port's, which is taken by reference.
    ChatLiveVoicePort(ConversationLiveVoice& voice, ConversationStore* store, QObject* parent = nullptr);

    State state() const override;
    bool minimized() const override;
    void setMinimized(bool minimized) override;
    std::optional<QString> notice() const override;
    void clearNotice() override;
    qint64 finalizedCallVersion() const override;
    QCoro::Task<> start(QString token, QString sessionID, StartSource source) override;
    QCoro::Task<> end(bool flag) override;

private:
    ConversationLiveVoice& voice_;
    // Weak, so a store that is destroyed before the port reads as null instead of dangling.
    QPointer<ConversationStore> store_;
    // The state last reported by the controller, used as the starting side of the next
    // stateChanged.
    State previous_;
};

// The desktop companion, bound to one chat's store.
class ChatCompanionPort final : public ConversationScreenCompanion {
    Q_OBJECT
public:
    ChatCompanionPort(FennickController& companion, ConversationStore& store, QObject* parent = nullptr);

    bool enabled() const override;
    std::optional<QString> notice() const override;
    qint64 dropVersion() const override;
    // Hides QObject::connect inside this class, so signal connections there must be written with
    // the QObject qualifier.
    void connect(const std::optional<QUuid>& chatID) override;
    std::optional<Drop> takePendingDrop(const std::optional<QString>& token,
                                        const std::optional<QUuid>& chatID) override;

private:
    FennickController& companion_;
    // A plain reference: the store has to outlive this port.
    ConversationStore& store_;
};

} // namespace tessary
